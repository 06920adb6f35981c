/*
 * Keeps settings as a flat map from dotted keys to strings. JSON goes through the shared reader,
 * is flattened and merged over the map, and environment values overwrite keys in the same way, so
 * the order of the load calls decides which source wins. The typed getters parse the stored string
 * on each call.
 */
#include "platform/engine/settings.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/engine/json_file.h"
#include "platform/engine/log.h"

namespace wyr {
namespace {

// The file reader refuses deeper nesting; the limit here keeps the recursion bounded for any
// caller.
void flatten(const nlohmann::json& j, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out, int depth = 0) {
    if (depth > kMaxJsonDepth) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The object {"a":{"b":1}} gives the key a.b with the text 1.
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        const auto& v = it.value();
        if (v.is_object()) {
            flatten(v, key, out, depth + 1);
        } else if (v.is_string()) {
            out[key] = v.get<std::string>();
        } else if (v.is_boolean()) {
            out[key] = v.get<bool>() ? "true" : "false";
        } else if (!v.is_null()) {
            // Numbers and arrays are kept as JSON text, such as 0.5 or [1,2]. A null is skipped,
            // so a value from an earlier source stays.
            out[key] = v.dump();
        }
    }
}

}  // namespace

namespace {

bool apply(const JsonFile& file, const std::string& name,
           std::map<std::string, std::string, std::less<>>& values) {
    // An absent file counts as success and changes nothing.
    if (file.status == JsonFile::Status::Missing) return true;
    if (file.status == JsonFile::Status::Unusable) {
        log::error("Settings file " + file.problem + "; it is ignored");
        return false;
    }
    if (!file.value.is_object()) {
        log::error("Settings file " + name + " is not a JSON object; it is ignored");
        return false;
    }
    // Merged key by key: keys in the file replace older values, and the rest of the map stays.
    std::map<std::string, std::string, std::less<>> loaded;
    flatten(file.value, "", loaded);
    for (auto& [k, v] : loaded) values[k] = v;
    return true;
}

}  // namespace

bool Settings::loadFile(const std::string& path) {
    return apply(readJsonFile(path), path, values_);
}

bool Settings::loadText(std::string_view text, const std::string& name) {
    return apply(parseJsonText(text, name), name, values_);
}

std::string Settings::envName(std::string_view key) {
    std::string n = "WYR_";
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char c : key)
        n += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

void Settings::loadEnvironment(const std::vector<std::string>& keys) {
    // A variable set to an empty string still overrides; an unset one is skipped.
    for (const auto& k : keys)
        if (const char* v = std::getenv(envName(k).c_str())) values_[k] = v;
}

std::optional<std::string> Settings::find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
    auto v = find(key);
    return v ? *v : std::string(fallback);
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    auto v = find(key);
    if (!v) return fallback;
    // These exact spellings are true. Other stored text, even TRUE, is false and does not give the
    // fallback.
    return *v == "true" || *v == "1" || *v == "yes" || *v == "on";
}

double Settings::getDouble(std::string_view key, double fallback) const {
    auto v = find(key);
    if (!v) return fallback;
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    // The whole string must be a number: 1.5 is accepted, while 1.5s and an empty string give the
    // fallback.
    return end && end != v->c_str() && *end == '\0' ? d : fallback;
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

}  // namespace wyr
