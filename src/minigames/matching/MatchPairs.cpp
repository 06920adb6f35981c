/*
 * Turns the JSON pair catalogue into QuestionMatchSO records and puts faults in the caller's
 * problem list. loadMatchPairs reads the file and passes its text through a cache to
 * parseMatchPairs, which checks one record at a time and keeps those that pass. fitsCircle
 * estimates, from character counts alone, whether a text can be laid out inside a circle.
 */
#include "minigames/matching/MatchPairs.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include "questions/ContentCache.h"
#include <set>

namespace content {

namespace {

constexpr const char* kFile = "match_pairs.json";
// The order must follow QuestionMatchTitleType, since positions here are cast to the enum and
// back.
constexpr std::array<const char*, kQuestionMatchTitleTypes> kTitles{
    "FamousCouples", "MoviesCouples", "TVseriesCouples", "CartoonCouples", "DisneyCouples"};

void report(std::vector<Problem>& out, int record, std::string message) {
    out.push_back({kFile, record, std::move(message)});
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (char c : text) {
        // Runs of spaces or newlines yield no empty words; a tab does not split and stays part of
        // its word.
        if (c == ' ' || c == '\n') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

const char* titleName(QuestionMatchTitleType t) {
    return kTitles[static_cast<size_t>(t)];
}

// Sizes the font by the longest word, then counts wrapped lines. A longest word of 5 characters
// would allow 58.8 and is held at 44. One of 10 gets 29.4 and just fills the width; one of 11
// needs 209.4 even at the minimum of 28, so it is refused.
bool fitsCircle(const std::string& text) {
    std::vector<std::string> ws = words(text);
    // Also keeps longest above zero for the division below.
    if (ws.empty()) return false;
    size_t longest = 0;
    for (const std::string& w : ws) longest = std::max(longest, characters(w));
    float size = std::clamp(kCircleTextWidth / (static_cast<float>(longest) * kCircleCharWidth),
                            kCircleFontMin, kCircleFontMax);
    const float perChar = size * kCircleCharWidth;
    constexpr float kSlack = 0.01f;  // a word sized to the width exactly fits, rounding aside
    if (static_cast<float>(longest) * perChar > kCircleTextWidth + kSlack) return false;
    // Greedy wrap at spaces, as the label does.
    int lines = 1;
    float used = 0;
    for (const std::string& w : ws) {
        float width = static_cast<float>(characters(w)) * perChar;
        // A space costs one character width, except before the first word of a line. Each word was
        // already shown to fit a line alone, so wrapping it is enough.
        float withSpace = used > 0 ? used + perChar + width : width;
        if (withSpace > kCircleTextWidth + kSlack) {
            ++lines;
            used = width;
        } else {
            used = withSpace;
        }
    }
    // At size 44 a line takes 48.4, so three lines (145.2) fit and four do not; at size 28 four
    // lines (123.2) fit and five (154) do not.
    return static_cast<float>(lines) * size * kCircleLineSpacing <= kCircleTextHeight;
}

std::vector<QuestionMatchSO> parseMatchPairs(const std::string& text,
                                             std::vector<Problem>& problems) {
    std::vector<QuestionMatchSO> out;
    // With exceptions off, bad input comes back as a discarded value, which is tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        // Record -1 marks a problem of the file or of a whole category, not of one record.
        report(problems, -1, "not valid JSON");
        return out;
    }
    if (!doc.is_object() || !doc.contains("pairs") || !doc["pairs"].is_array()) {
        report(problems, -1, "expected an object with a \"pairs\" array");
        return out;
    }
    std::array<std::set<int>, kQuestionMatchTitleTypes> numbers;
    int record = 0;
    for (const nlohmann::json& rec : doc["pairs"]) {
        // Counted before any check, so numbers start at 1 and rejected records still take one.
        ++record;
        if (!rec.is_object()) {
            report(problems, record, "is not an object");
            continue;
        }
        QuestionMatchSO pair;
        // Read only as text: value() would throw on a title that is a number or a list.
        const auto titleAt = rec.find("title");
        if (titleAt != rec.end() && !titleAt->is_string()) {
            report(problems, record, "title is not text");
            continue;
        }
        const std::string title = titleAt != rec.end() ? titleAt->get<std::string>() : "";
        auto known = std::find(kTitles.begin(), kTitles.end(), title);
        if (known == kTitles.end()) {
            report(problems, record, "title \"" + title + "\" is not a category");
            continue;
        }
        // The position in kTitles becomes the category: "TVseriesCouples" is at 2, which is
        // TVseriesCouples.
        pair.title = static_cast<QuestionMatchTitleType>(known - kTitles.begin());
        if (!rec.contains("questionNo") || !rec["questionNo"].is_number_integer()) {
            report(problems, record, "questionNo is not a whole number");
            continue;
        }
        pair.questionNo = rec["questionNo"].get<int>();
        // Both texts are checked before the record is dropped, so one pass reports faults in each;
        // the continue inside the loop only moves on to the other text.
        bool ok = true;
        for (auto [key, field] :
             {std::pair{"startText", &pair.startText}, std::pair{"endText", &pair.endText}}) {
            if (!rec.contains(key) || !rec[key].is_string() || blank(rec[key].get<std::string>())) {
                report(problems, record, std::string(key) + " is empty");
                ok = false;
                continue;
            }
            *field = rec[key].get<std::string>();
            if (!fitsCircle(*field)) {
                report(problems, record,
                       std::string(key) + " \"" + *field + "\" does not fit a circle");
                ok = false;
            }
        }
        if (!ok) continue;
        // Numbers are kept per category, so the same questionNo may appear under two titles. This
        // comes after the text checks so that a rejected record neither reserves its number nor
        // counts towards the category's minimum; of two valid duplicates the first stays.
        if (!numbers[static_cast<size_t>(pair.title)].insert(pair.questionNo).second) {
            report(problems, record,
                   "questionNo " + std::to_string(pair.questionNo) + " repeats in " + title);
            continue;
        }
        out.push_back(std::move(pair));
    }
    // A category that is short of pairs is only reported; its accepted pairs are still returned.
    for (size_t t = 0; t < kTitles.size(); ++t)
        if (numbers[t].size() < static_cast<size_t>(kMinPairsPerCategory))
            report(problems, -1,
                   std::string(kTitles[t]) + " has " + std::to_string(numbers[t].size()) +
                       (numbers[t].size() == 1 ? " pair" : " pairs") + "; a game needs at least " +
                       std::to_string(kMinPairsPerCategory));
    return out;
}

std::vector<QuestionMatchSO> loadMatchPairs(const std::string& assetDir,
                                            std::vector<Problem>& problems) {
    std::string text;
    if (!readDataFile(assetDir, kFile, text, problems)) return {};
    // Static, so the cache outlives the call; the key includes assetDir to tell directories apart.
    // An unreadable file returns before reaching it.
    static ParseCache<std::vector<QuestionMatchSO>> cache;
    return cache.get(assetDir + "/data/" + kFile, text, problems,
                     [&](std::vector<Problem>& found) { return parseMatchPairs(text, found); });
}

}  // namespace content
