// The fortune cookie's messages: the shipped list, and every problem a broken file can hold
// named by record.
#include "minigames/sixth_sense/Fortunes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Flattens the problems to their texts so a test can compare the whole list, order included, in
// one expectation; `kept` may be null when the messages don't matter.
std::vector<std::string> problemTexts(const std::string& json, std::vector<std::string>* kept) {
    std::vector<content::Problem> problems;
    std::vector<std::string> fortunes = content::parseFortunes(json, problems);
    if (kept) *kept = fortunes;
    std::vector<std::string> out;
    for (const content::Problem& p : problems) out.push_back(p.text());
    return out;
}

TEST(FortunesTest, TheShippedListHoldsAtLeastFiftyDistinctMessagesThatFitTheSlip) {
    std::vector<content::Problem> problems;
    const auto fortunes = content::loadFortunes(content::assetDirectory(), problems);
    // The streamed text is evaluated only on failure, when there is at least one problem, so
    // front() never meets an empty vector. The fit to the slip rests on this check too, as an
    // overlong message is reported as a problem.
    EXPECT_TRUE(problems.empty()) << problems.front().text();
    EXPECT_GE(fortunes.size(), 50u);
    // A set drops repeats, so equal sizes mean no message occurs twice.
    EXPECT_EQ(std::set<std::string>(fortunes.begin(), fortunes.end()).size(), fortunes.size());
}

TEST(FortunesTest, EveryProblemIsNamedByRecordAndOnlyGoodMessagesAreKept) {
    const std::string tooLong(content::kMaxFortuneLength + 1, 'a');
    // Accented letters count once: 90 of them fit.
    std::string accented;
    // Each letter is two bytes in UTF-8, so these 90 characters take 180 bytes and a limit counted
    // in bytes would reject them.
    for (size_t i = 0; i < content::kMaxFortuneLength; ++i) accented += "\xC3\xA9";
    std::vector<std::string> kept;
    // Six records, counted from 1: good, a number, only spaces, 91 letters, a repeat of the first,
    // and 90 accented letters.
    const auto problems = problemTexts(R"({"fortunes": ["Good luck!", 7, "  ", ")" + tooLong +
                                           R"(", "Good luck!", ")" + accented + R"("]})",
                                       &kept);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "fortunes.json record 2: is not text",
                            "fortunes.json record 3: is empty",
                            "fortunes.json record 4: is 91 characters long; the slip holds 90",
                            "fortunes.json record 5: repeats record 1",
                        }));
    EXPECT_EQ(kept, (std::vector<std::string>{"Good luck!", accented}));
}

TEST(FortunesTest, ABrokenFileIsOneProblemForTheWholeFile) {
    struct Case {
        const char* json;
        const char* problem;
    };
    for (Case c : {
             Case{"{\"fortunes\": [", "fortunes.json: not valid JSON"},
             Case{"[\"a\"]", "fortunes.json: expected an object with a \"fortunes\" array"},
             Case{"{\"fortunes\": \"a\"}",
                  "fortunes.json: expected an object with a \"fortunes\" array"},
             Case{"{\"fortunes\": []}", "fortunes.json: holds no fortunes"},
         }) {
        EXPECT_EQ(problemTexts(c.json, nullptr), std::vector<std::string>{c.problem}) << c.json;
    }
    std::vector<content::Problem> problems;
    // The directory doesn't exist, so this covers the read failure, which parsing a string can't
    // reach.
    EXPECT_TRUE(content::loadFortunes("/nonexistent", problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text(), "fortunes.json: cannot be read from /nonexistent/data");
}

}  // namespace
