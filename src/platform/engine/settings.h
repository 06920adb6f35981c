#pragma once
// Settings: the shipped defaults (assets/data/settings.json), then a config file in the data
// directory (wyr.json), then the environment (WYR_ + the key in upper case with '.' as '_',
// e.g. WYR_ADS_DEVMODE), then flags (--set key=value); later sources win. Secrets live here,
// never in code, and are never logged.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wyr {

class Settings {
  public:
    // Loads a JSON object of settings (nested objects flatten to dotted keys). Missing file: ok.
    // Malformed file: an error line naming the file; nothing from it is used.
    bool loadFile(const std::string& path);
    // The same for text already read; `name` stands for the file in the error line.
    bool loadText(std::string_view text, const std::string& name);
    void loadEnvironment(const std::vector<std::string>& keys);  // the known keys only
    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

    std::optional<std::string> find(std::string_view key) const;
    std::string get(std::string_view key, std::string_view fallback = {}) const;
    bool getBool(std::string_view key, bool fallback = false) const;
    double getDouble(std::string_view key, double fallback = 0) const;
    std::vector<std::string> keys() const;

    static std::string envName(std::string_view key);

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace wyr
