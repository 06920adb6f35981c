// The content files: the shipped catalogue and cards pass, and each kind of broken record is
// reported by file and record.
#include "questions/Content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string texts(const std::vector<content::Problem>& ps) {
    std::string s;
    for (auto& p : ps) s += p.text() + "\n";
    return s;
}

TEST(Content, ShippedContentPasses) {
    content::Content c = content::load(content::assetDirectory());
    EXPECT_TRUE(c.ok()) << texts(c.problems);
    EXPECT_EQ(c.questions.size(), 109u);
    ASSERT_EQ(c.cards.locked.size(), 16u);
    EXPECT_EQ(c.cards.unlocked.size(), 16u);
    // Entry k-1 is question number k, and the generic figure stands in for a missing picture.
    EXPECT_EQ(c.questions.front().questionNo, 1);
    EXPECT_EQ(c.questions.front().questionSprite, "q_sea_mountains");
    for (const QuestionSO& q : c.questions)
        EXPECT_TRUE(q.genericGuy || !q.questionSprite.empty()) << q.questionNo;
}

std::string record(const std::string& fields) {
    return "{\"questions\": [{\"questionNo\": 1, \"mechanic\": \"Slider\", \"keyword\": \"live\", "
           "\"leftOption\": \"by the sea\", \"rightOption\": \"in the mountains\", \"picture\": "
           "\"q_space\", "
           "\"genericGuy\": false}, " +
           fields + "]}";
}

TEST(Content, BrokenQuestionRecordsAreNamed) {
    const std::string good =
        R"("questionNo": 2, "mechanic": "Slider", "keyword": "k", "leftOption": "a", "rightOption": "b", )";
    struct Case {
        const char* what;
        std::string json;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"malformed", "{\"questions\": [ {\"questionNo\": 1,, ] }",
         "questions.json: not valid JSON: "},
        {"no array", R"({"question": []})",
         "questions.json: expected an object with a \"questions\" array"},
        {"no records", R"({"questions": []})", "questions.json: holds no questions"},
        {"empty option",
         record("{" + std::string(R"("questionNo": 2, "mechanic": "Slider", "keyword": "k", )") +
                R"("leftOption": " ", "rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: leftOption is empty"},
        {"missing field",
         record("{" + std::string(R"("questionNo": 2, "mechanic": "Slider", "keyword": "k", )") +
                R"("leftOption": "a", "picture": "", "genericGuy": true})"),
         "questions.json record 2: rightOption is missing"},
        {"wrong mechanic",
         record(R"({"questionNo": 2, "mechanic": "Swipe", "keyword": "k", "leftOption": "a", )"
                R"("rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: mechanic \"Swipe\" is neither \"Slider\" nor \"DragDrop\""},
        {"duplicate number",
         record("{" + std::string(R"("questionNo": 1, "mechanic": "Slider", "keyword": "k", )") +
                R"("leftOption": "a", "rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: questionNo 1 repeats record 1"},
        {"unknown picture", record("{" + good + R"("picture": "q_nowhere", "genericGuy": false})"),
         "questions.json record 2: picture \"q_nowhere\" does not exist in assets/art"},
        {"no picture, no figure", record("{" + good + R"("picture": "", "genericGuy": false})"),
         "questions.json record 2: picture is empty and genericGuy is false"},
        {"flag not a bool", record("{" + good + R"("picture": "", "genericGuy": "yes"})"),
         "questions.json record 2: genericGuy is not true or false"},
        {"number not whole",
         record(R"({"questionNo": 2.5, "mechanic": "Slider", "keyword": "k", "leftOption": "a", )"
                R"("rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: questionNo is not a whole number of 1 or more"},
        {"record not an object", record("7"), "questions.json record 2: is not an object"},
    };
    const std::string art = content::assetDirectory() + "/art";
    for (const Case& c : cases) {
        std::vector<content::Problem> problems;
        std::vector<QuestionSO> qs = content::parseQuestions(c.json, art, problems);
        ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << texts(problems);
        EXPECT_EQ(problems[0].text().rfind(c.problem, 0), 0u)
            << c.what << ": " << problems[0].text();
        // The broken record is left out; a good first record stays playable.
        for (const QuestionSO& q : qs) EXPECT_EQ(q.leftOption, "by the sea") << c.what;
    }
}

TEST(Content, BrokenCardsAreNamedAndArraysStayEqual) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> problems;
        size_t cards;
    };
    const std::vector<Case> cases{
        {"malformed", R"({"cards": [)", {"cards.json: not valid JSON: "}, 0},
        {"no cards", R"({"cards": []})", {"cards.json: holds no cards"}, 0},
        {"one text missing",
         R"({"cards": [{"locked": "Q?", "unlocked": "A!"}, {"locked": "Q2?"}]})",
         {"cards.json record 2: unlocked is missing"},
         1},
        {"empty texts",
         R"({"cards": [{"locked": "", "unlocked": ""}, {"locked": "Q?", "unlocked": "A!"}]})",
         {"cards.json record 1: locked is empty", "cards.json record 1: unlocked is empty"},
         1},
    };
    for (const Case& c : cases) {
        std::vector<content::Problem> problems;
        content::Cards cards = content::parseCards(c.json, problems);
        ASSERT_EQ(problems.size(), c.problems.size()) << c.what << "\n" << texts(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].text().rfind(c.problems[i], 0), 0u)
                << c.what << ": " << problems[i].text();
        EXPECT_EQ(cards.locked.size(), c.cards) << c.what;
        EXPECT_EQ(cards.unlocked.size(), c.cards) << c.what;
    }
}

TEST(Content, MissingFilesAreReported) {
    content::Content c = content::load("/nonexistent/wyr-assets");
    ASSERT_EQ(c.problems.size(), 2u);
    EXPECT_EQ(c.problems[0].text(),
              "questions.json: cannot be read from /nonexistent/wyr-assets/data");
    EXPECT_EQ(c.problems[1].text(), "cards.json: cannot be read from /nonexistent/wyr-assets/data");
}

}  // namespace
