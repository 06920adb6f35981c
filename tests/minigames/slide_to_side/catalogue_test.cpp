// The sorting quiz's catalogue: the checks on each record, and the shipped file.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "minigames/slide_to_side/SlideCatalogue.h"

namespace {

// One good item per category (records 1-8), then whatever the case adds.
std::string catalogue(const std::string& extra) {
    // Each record ends in a comma, so extra must hold at least one record; an empty string would
    // leave a trailing comma and invalid JSON. The prompt and answers are the same in all eight
    // records, which is allowed because repeats are judged within a category.
    std::string items;
    for (int t = 0; t < kQuestionSlideTitleCount; ++t)
        items += R"({"questionNo": )" + std::to_string(t + 1) + R"(, "title": ")" +
                 std::string(kQuestionSlideTitleNames[static_cast<size_t>(t)]) +
                 R"(", "question": "Apple", "leftAnswer": "Fruit", "rightAnswer": "Vegetable",)"
                 R"( "correctSide": "Left"},)";
    return R"({"items": [)" + items + extra + "]}";
}

std::string item(const std::string& fields) {
    return "{" + fields + "}";
}

// Kept without braces so that without() and with() can edit it as text; item() adds them. It
// becomes record 9, after the eight that catalogue() writes.
const std::string kGood =
    R"("questionNo": 9, "title": "FastSlow", "question": "Which is faster?", "leftAnswer": "A hare",)"
    R"( "rightAnswer": "A snail", "correctSide": "Left")";

// Cuts one field out of kGood as text. The name is searched with its quotes, so "question" does
// not match "questionNo". The field must be present: if it is not found, erase throws.
std::string without(const std::string& field) {
    std::string s = kGood;
    const size_t at = s.find("\"" + field + "\"");
    // The next field begins at a comma, a space and a quote. The cut runs up to that quote, so
    // removing the title takes its value and separator and leaves the question directly after the
    // number.
    const size_t end = s.find(", \"", at + 1);
    s.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    // Removing the last field, correctSide, finds no following separator and leaves the one before
    // it at the end, which is trimmed here.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ", ") == 0) s.resize(s.size() - 2);
    return s;
}

// Puts the changed field at the end, as order does not matter in a JSON object. The value is raw
// JSON: text needs its own quotes, and a bare 3 becomes a number.
std::string with(const std::string& field, const std::string& value) {
    return without(field) + ", \"" + field + "\": " + value;
}

// Adds one broken record at a time to eight good ones and expects exactly one problem, worded in
// full, with the eight others kept. A record that set off two checks, or took a good one down with
// it, would fail.
TEST(SlideCatalogue, EachBrokenRecordIsNamedAndLeftOut) {
    struct Case {
        const char* what;
        std::string record;
        const char* problem;
    };
    const std::vector<Case> cases{
        {"no prompt", without("question"), "slide_to_side.json record 9: question is missing"},
        {"blank prompt", with("question", R"("  ")"),
         "slide_to_side.json record 9: question is empty"},
        {"no left answer", without("leftAnswer"),
         "slide_to_side.json record 9: leftAnswer is missing"},
        {"right answer not text", with("rightAnswer", "3"),
         "slide_to_side.json record 9: rightAnswer is not text"},
        {"same answers", with("rightAnswer", R"("a HARE ")"),
         "slide_to_side.json record 9: leftAnswer and rightAnswer are the same"},
        {"middle side", with("correctSide", R"("Middle")"),
         "slide_to_side.json record 9: correctSide \"Middle\" is neither \"Left\" nor \"Right\""},
        {"no side", without("correctSide"), "slide_to_side.json record 9: correctSide is missing"},
        {"unknown category", with("title", R"("CatsOrDogs")"),
         "slide_to_side.json record 9: title \"CatsOrDogs\" is not a category of the game"},
        {"number used twice", with("questionNo", "3"),
         "slide_to_side.json record 9: questionNo 3 repeats record 3"},
        {"number zero", with("questionNo", "0"),
         "slide_to_side.json record 9: questionNo is not a whole number of 1 or more"},
        // The same prompt with the same answers (in any order, any case) within a category.
        {"repeat in its category",
         R"("questionNo": 9, "title": "HeavyLight", "question": " apple", "leftAnswer": "vegetable",)"
         R"( "rightAnswer": "FRUIT", "correctSide": "Right")",
         "slide_to_side.json record 9: repeats record 6 of HeavyLight"},
        {"not an object", "", "slide_to_side.json record 9: is not an object"},
    };
    for (const Case& c : cases) {
        // An empty record stands for the case that is not an object and is written as the bare
        // number 7.
        const std::string rec = c.record.empty() ? "7" : item(c.record);
        slide_catalogue::Catalogue cat = slide_catalogue::parse(catalogue(rec));
        // Has to be an ASSERT, since the next check reads problems[0].
        ASSERT_EQ(cat.problems.size(), 1u) << c.what << ": " << rec;
        EXPECT_EQ(cat.problems[0].text(), c.problem) << c.what;
        EXPECT_EQ(cat.items.size(), 8u) << c.what;
    }
    // The good record itself, and the same prompt with other answers or in another category.
    slide_catalogue::Catalogue ok = slide_catalogue::parse(catalogue(
        item(kGood) + "," +
        item(R"("questionNo": 10, "title": "FastSlow", "question": "Which is faster?",)"
             R"( "leftAnswer": "A snail", "rightAnswer": "A car", "correctSide": "Right")")));
    EXPECT_TRUE(ok.ok()) << ok.problems.front().text();
    // Eight base records plus two. Both new ones ask "Which is faster?" in FastSlow, but the pairs
    // of answers differ, so neither counts as a repeat.
    ASSERT_EQ(ok.items.size(), 10u);
    EXPECT_EQ(ok.items[8].title, QuestionSlideTitleType::FastSlow);
    EXPECT_EQ(ok.items[8].correctSide, SideType::Left);
    EXPECT_EQ(ok.items[9].correctSide, SideType::Right);
    EXPECT_EQ(ok.items[9].leftAnswer, "A snail");
}

TEST(SlideCatalogue, BrokenFilesAndEmptyCategoriesAreNamed) {
    // rfind with position 0 returns 0 when the text starts with the prefix; what the JSON parser
    // says after it is left open.
    EXPECT_EQ(slide_catalogue::parse("{").problems.at(0).text().rfind(
                  "slide_to_side.json: not valid JSON: ", 0),
              0u);
    EXPECT_EQ(slide_catalogue::parse(R"({"questions": []})").problems.at(0).text(),
              "slide_to_side.json: expected an object with an \"items\" array");
    slide_catalogue::Catalogue one = slide_catalogue::parse(
        R"({"items": [{"questionNo": 1, "title": "ShortTall", "question": "Which is taller?",)"
        R"( "leftAnswer": "A giraffe", "rightAnswer": "A cat", "correctSide": "Left"}]})");
    // One item fills ShortTall, so the other seven of the eight categories are reported,
    // FruitOrVegetables first. The item itself is still kept.
    ASSERT_EQ(one.problems.size(), 7u);
    EXPECT_EQ(one.problems[0].text(),
              "slide_to_side.json: category FruitOrVegetables has no items");
    EXPECT_EQ(one.items.size(), 1u);
    EXPECT_EQ(slide_catalogue::load("/nonexistent/wyr-assets").problems.at(0).text(),
              "slide_to_side.json: cannot be read from /nonexistent/wyr-assets/data");
}

TEST(SlideCatalogue, ShippedCatalogueIsCleanWithThirtyItemsInEveryCategory) {
    slide_catalogue::Catalogue cat = slide_catalogue::load(content::assetDirectory());
    ASSERT_TRUE(cat.ok()) << cat.problems.front().text();
    std::array<int, kQuestionSlideTitleCount> per{};
    // Reading a side that has no items creates a 0 in the map, so a category with answers on one
    // side only fails the check below instead of throwing.
    std::array<std::map<SideType, int>, kQuestionSlideTitleCount> sides{};
    for (const QuestionSlideToSideSO& q : cat.items) {
        per[static_cast<size_t>(q.title)] += 1;
        sides[static_cast<size_t>(q.title)][q.correctSide] += 1;
    }
    for (int t = 0; t < kQuestionSlideTitleCount; ++t) {
        const auto i = static_cast<size_t>(t);
        // The share asked of each side is a whole-number division of the category's own size: 30
        // or 31 items need at least 10 on the left and 10 on the right.
        EXPECT_GE(per[i], 30) << kQuestionSlideTitleNames[i];
        // Both sides are right often enough that pushing one way all the time does not pay.
        EXPECT_GE(sides[i][SideType::Left], per[i] / 3) << kQuestionSlideTitleNames[i];
        EXPECT_GE(sides[i][SideType::Right], per[i] / 3) << kQuestionSlideTitleNames[i];
    }
}

}  // namespace
