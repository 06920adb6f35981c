/*
 * Parses the quiz's JSON catalogue into items ready to play, together with the problems found on
 * the way. load reads the file and caches the parsed result; parse walks the records, and a
 * Checker writes each problem into the same Catalogue that collects the items. A record is kept
 * only if it raised no problem, and at the end each category must have at least one kept item.
 */
#include "minigames/slide_to_side/SlideCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include "questions/ContentCache.h"
#include <tuple>

namespace slide_catalogue {

namespace {

using nlohmann::json;

// Adds problems to a Catalogue it refers to but does not own, so that Catalogue must outlive it.
// Records are numbered from 1, and -1 stands for the whole file.
class Checker {
  public:
    explicit Checker(Catalogue& c) : c_(c) {}

    void file(std::string message) { c_.problems.push_back({kFile, -1, std::move(message)}); }
    void record(int n, std::string message) {
        c_.problems.push_back({kFile, n, std::move(message)});
    }

    // A text field that must be present and hold more than blanks.
    bool text(const json& rec, int n, const char* name, std::string& out) {
        auto it = rec.find(name);
        if (it == rec.end()) return fail(n, name, " is missing");
        if (!it->is_string()) return fail(n, name, " is not text");
        // Filled before the blank check, so out may hold blanks when the result is false; callers
        // must go by the result or by the problem count.
        out = it->get<std::string>();
        if (out.find_first_not_of(" \t\r\n") == std::string::npos)
            return fail(n, name, " is empty");
        return true;
    }

  private:
    // Returns false every time, which lets text report a problem and leave in one statement.
    bool fail(int n, const char* name, const char* what) {
        record(n, std::string(name) + what);
        return false;
    }
    Catalogue& c_;
};

// Prompts and answers compare without case and outer blanks ("Apple " repeats "apple").
std::string folded(const std::string& s) {
    // For a blank string both searches find nothing and the result is empty. For "Apple " b is 0
    // and e is 4, so 5 characters are kept.
    const size_t b = s.find_first_not_of(" \t\r\n");
    const size_t e = s.find_last_not_of(" \t\r\n");
    std::string out = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can have as plain char.
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

Catalogue parse(const std::string& text) {
    Catalogue c;
    Checker check(c);
    json doc;
    // Parsed with exceptions on, because the message of the exception goes into the reported
    // problem.
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        check.file("not valid JSON: " + content::parseMessage(e));
        return c;
    }
    if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
        check.file("expected an object with an \"items\" array");
        return c;
    }

    std::map<int, int> seenNo;  // questionNo -> first record holding it
    using Key = std::tuple<int, std::string, std::string, std::string>;
    std::map<Key, int> seenItem;  // category, prompt, answers (in a fixed order) -> first record
    std::array<int, kQuestionSlideTitleCount> perTitle{};
    int n = 0;
    for (const json& rec : doc["items"]) {
        ++n;
        if (!rec.is_object()) {
            check.record(n, "is not an object");
            continue;
        }
        // Remembering the count lets all fields be checked and reported in one pass; any growth by
        // the end means the record is dropped.
        const size_t before = c.problems.size();
        QuestionSlideToSideSO q;

        std::string title;
        // On a missing or unknown title q.title keeps its default, which does no harm as the
        // record is dropped below.
        if (check.text(rec, n, "title", title)) {
            if (auto t = titleFromName(title))
                q.title = *t;
            else
                check.record(n, "title \"" + title + "\" is not a category of the game");
        }

        if (auto it = rec.find("questionNo"); it == rec.end())
            check.record(n, "questionNo is missing");
        else if (!it->is_number_integer() || it->get<long long>() < 1)
            check.record(n, "questionNo is not a whole number of 1 or more");
        else {
            q.questionNo = it->get<int>();
            // The number is taken even if the record fails another check, so a later record with
            // the same number is still reported.
            auto [pos, fresh] = seenNo.emplace(q.questionNo, n);
            if (!fresh)
                check.record(n, "questionNo " + std::to_string(q.questionNo) + " repeats record " +
                                    std::to_string(pos->second));
        }

        check.text(rec, n, "question", q.question);
        const bool left = check.text(rec, n, "leftAnswer", q.leftAnswer);
        const bool right = check.text(rec, n, "rightAnswer", q.rightAnswer);
        // Compared only when both answers are usable, so a missing answer is not reported a second
        // time as a match.
        if (left && right && folded(q.leftAnswer) == folded(q.rightAnswer))
            check.record(n, "leftAnswer and rightAnswer are the same");

        std::string side;
        if (check.text(rec, n, "correctSide", side)) {
            if (side == "Left")
                q.correctSide = SideType::Left;
            else if (side == "Right")
                q.correctSide = SideType::Right;
            else
                check.record(n, "correctSide \"" + side + "\" is neither \"Left\" nor \"Right\"");
        }

        // Records with a problem stop here and never enter seenItem, so a later correct copy of a
        // rejected record is not called a repeat.
        if (c.problems.size() != before) continue;
        std::string a = folded(q.leftAnswer), b = folded(q.rightAnswer);
        // Sorting the answers makes an item with its sides swapped count as the same one: "Dog" /
        // "Cat" and "Cat" / "Dog" both give cat, dog. The correct side is not part of the key.
        if (b < a) std::swap(a, b);
        Key key{static_cast<int>(q.title), folded(q.question), a, b};
        if (auto [pos, fresh] = seenItem.emplace(key, n); !fresh) {
            // This problem comes after the count was compared, so the record has to be skipped
            // explicitly.
            check.record(n, "repeats record " + std::to_string(pos->second) + " of " + title);
            continue;
        }
        // Only kept items are counted, so a category whose records were all rejected is reported
        // as having no items too.
        perTitle[static_cast<size_t>(q.title)] += 1;
        c.items.push_back(std::move(q));
    }
    // A drawn category without items would end the game before it starts.
    for (size_t t = 0; t < perTitle.size(); ++t)
        if (perTitle[t] == 0)
            check.file("category " + std::string(kQuestionSlideTitleNames[t]) + " has no items");
    return c;
}

Catalogue load(const std::string& assetDir) {
    Catalogue c;
    std::string text;
    // If the file cannot be read, the catalogue returned has no items and the cache is not
    // touched.
    if (!content::readDataFile(assetDir, kFile, text, c.problems)) return c;
    static content::ParseCache<Catalogue> cache;
    std::vector<content::Problem> none;  // the problems live inside the Catalogue
    // The cache is given the path and the text; the callback ignores its own problem list because
    // parse returns the problems within the Catalogue.
    return cache.get(assetDir + "/data/" + kFile, text, none,
                     [&](std::vector<content::Problem>&) { return parse(text); });
}

}  // namespace slide_catalogue
