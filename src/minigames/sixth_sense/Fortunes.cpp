/*
 * Turns the text of the fortunes file into a list of usable messages and a list of problems.
 * loadFortunes reads the file and passes its text to parseFortunes through a cache kept between
 * calls. The overall shape is checked first, and a failure there yields an empty list; after that
 * a bad record costs only itself.
 */
#include "minigames/sixth_sense/Fortunes.h"

#include <map>
#include <nlohmann/json.hpp>
#include "questions/ContentCache.h"

namespace content {

namespace {

constexpr const char* kFile = "fortunes.json";

void report(std::vector<Problem>& out, int record, std::string message) {
    out.push_back({kFile, record, std::move(message)});
}

}  // namespace

std::vector<std::string> parseFortunes(const std::string& text, std::vector<Problem>& problems) {
    std::vector<std::string> out;
    // With exceptions off, a syntax error comes back as a discarded value, so that is tested
    // before the document is used.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        // Record -1 stands for the file as a whole; real records count from 1.
        report(problems, -1, "not valid JSON");
        return out;
    }
    if (!doc.is_object() || !doc.contains("fortunes") || !doc["fortunes"].is_array()) {
        report(problems, -1, "expected an object with a \"fortunes\" array");
        return out;
    }
    const nlohmann::json& arr = doc["fortunes"];
    if (arr.empty()) {
        report(problems, -1, "holds no fortunes");
        return out;
    }
    std::map<std::string, int> seen;  // message -> first record holding it
    int record = 0;
    for (const nlohmann::json& rec : arr) {
        ++record;
        if (!rec.is_string()) {
            report(problems, record, "is not text");
            continue;
        }
        std::string message = rec.get<std::string>();
        if (message.find_first_not_of(" \t\r\n") == std::string::npos) {
            report(problems, record, "is empty");
            continue;
        }
        // The limit is inclusive: 90 characters pass, 91 are reported.
        if (const size_t n = characters(message); n > kMaxFortuneLength) {
            report(problems, record,
                   "is " + std::to_string(n) + " characters long; the slip holds " +
                       std::to_string(kMaxFortuneLength));
            continue;
        }
        // An existing entry is left as it is, so a third copy still names the first record. The
        // comparison is exact: "Hi" and "Hi " both stay.
        auto [pos, fresh] = seen.emplace(message, record);
        if (!fresh) {
            report(problems, record, "repeats record " + std::to_string(pos->second));
            continue;
        }
        out.push_back(std::move(message));
    }
    return out;
}

std::vector<std::string> loadFortunes(const std::string& assetDir, std::vector<Problem>& problems) {
    std::string text;
    if (!readDataFile(assetDir, kFile, text, problems)) return {};
    static ParseCache<std::vector<std::string>> cache;
    return cache.get(assetDir + "/data/" + kFile, text, problems,
                     [&](std::vector<Problem>& found) { return parseFortunes(text, found); });
}

}  // namespace content
