// The pair catalogue's checks, on small files and on the shipped one.
#include <gtest/gtest.h>

#include <map>

#include "minigames/matching/MatchPairs.h"
#include "platform/engine/assets.h"

namespace {

using content::Problem;

std::string file(const std::string& records) {
    return R"({"pairs": [)" + records + "]}";
}
// The texts go into the JSON unescaped, so a quote or backslash in one would break the record. The
// std::string in front is needed because two bare literals cannot be joined with +.
std::string pair(const char* title, int no, const std::string& start, const std::string& end) {
    return std::string(R"({"title": ")") + title + R"(", "questionNo": )" + std::to_string(no) +
           R"(, "startText": ")" + start + R"(", "endText": ")" + end + R"("})";
}
// Two good pairs in every category, then `extra`.
std::string withAllCategories(const std::string& extra) {
    // Five categories with two pairs each make ten records, so extra is record 11. Each pair here
    // ends in a comma, so extra must hold a record: JSON allows no comma before the closing
    // bracket.
    std::string out;
    for (const char* t :
         {"FamousCouples", "MoviesCouples", "TVseriesCouples", "CartoonCouples", "DisneyCouples"})
        out += pair(t, 1, "Salt", "Pepper") + "," + pair(t, 2, "Cup", "Saucer") + ",";
    return file(out + extra);
}

TEST(MatchPairsTest, EachBrokenRecordIsNamedAndLeftOut) {
    // The good pairs use numbers 1 and 2, so 9 is free in every category and a record fails only
    // for its own defect; the repeat case takes 1 on purpose.
    struct Case {
        std::string record, message;
    } cases[] = {
        {pair("Couples", 9, "A", "B"), "title \"Couples\" is not a category"},
        {R"({"questionNo": 9, "startText": "A", "endText": "B"})", "title \"\" is not a category"},
        // Found by fuzzing: a title that is no text threw out of the loader.
        {R"({"title": 7, "questionNo": 9, "startText": "A", "endText": "B"})", "title is not text"},
        {R"({"title": ["FamousCouples"], "questionNo": 9, "startText": "A", "endText": "B"})",
         "title is not text"},
        {R"({"title": "FamousCouples", "questionNo": "7", "startText": "A", "endText": "B"})",
         "questionNo is not a whole number"},
        {pair("FamousCouples", 9, " ", "B"), "startText is empty"},
        {pair("FamousCouples", 9, "A", ""), "endText is empty"},
        {pair("FamousCouples", 1, "A", "B"), "questionNo 1 repeats in FamousCouples"},
        {pair("FamousCouples", 9, "Extraordinarily", "B"),
         "startText \"Extraordinarily\" does not fit a circle"},
        {pair("FamousCouples", 9, "A", "one two three four five six seven eight nine"),
         "endText \"one two three four five six seven eight nine\" does not fit a circle"},
    };
    for (const Case& c : cases) {
        std::vector<Problem> problems;
        auto pairs = content::parseMatchPairs(withAllCategories(c.record), problems);
        // Exactly one: the two good pairs per category keep the too-few-pairs message from joining
        // in.
        ASSERT_EQ(problems.size(), 1u) << c.record;
        EXPECT_EQ(problems[0].text(), "match_pairs.json record 11: " + c.message);
        EXPECT_EQ(pairs.size(), 10u);
    }
    // The same number in another category is fine.
    std::vector<Problem> problems;
    auto pairs = content::parseMatchPairs(withAllCategories(pair("DisneyCouples", 3, "Pea", "Pod")),
                                          problems);
    // This also covers numbers 1 and 2, which all five categories share.
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(pairs.size(), 11u);
}

TEST(MatchPairsTest, ACategoryNeedsTwoPairs) {
    std::vector<Problem> problems;
    content::parseMatchPairs(file(pair("FamousCouples", 1, "A", "B")), problems);
    // One message per category: FamousCouples is one pair short, the other four have none.
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems[0].text(),
              "match_pairs.json: FamousCouples has 1 pair; a game needs at least 2");
    EXPECT_EQ(problems[4].text(),
              "match_pairs.json: DisneyCouples has 0 pairs; a game needs at least 2");
    // Emptied so that the message read below can only come from the second parse.
    problems.clear();
    content::parseMatchPairs("{\"pairs\": 3}", problems);
    EXPECT_EQ(problems.at(0).text(), "match_pairs.json: expected an object with a \"pairs\" array");
}

// Total length alone does not decide: Marie Antoinette fits with 16 characters, Gingerbread fails
// with 11. Short words fail too when there are too many, as the 26 single letters show.
TEST(MatchPairsTest, CircleFit) {
    for (const char* fits : {"Juliet", "Marie Antoinette", "Red Riding Hood", "Andromache"})
        EXPECT_TRUE(content::fitsCircle(fits)) << fits;
    for (const char* too : {"Gingerbread", "a b c d e f g h i j k l m n o p q r s t u v w x y z"})
        EXPECT_FALSE(content::fitsCircle(too)) << too;
}

TEST(MatchPairsTest, TheShippedCatalogueHas30PairsInEveryCategory) {
    std::vector<Problem> problems;
    auto pairs = content::loadMatchPairs(wyr::assetDirectory(), problems);
    // The streamed text is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().text();
    std::map<QuestionMatchTitleType, int> perCategory;
    for (const QuestionMatchSO& p : pairs) ++perCategory[p.title];
    // A category without pairs gets no map entry, so the loop below would miss it; this count
    // catches it.
    ASSERT_EQ(perCategory.size(), 5u);
    for (auto [title, n] : perCategory) EXPECT_GE(n, 30) << content::titleName(title);
}

}  // namespace
