// The catalogue review of `wyr --check-content`: questions alike under the duplicate rule, and
// whole levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "questions/ContentReview.h"

namespace {

QuestionSO question(std::string keyword, std::string left, std::string right) {
    QuestionSO q;
    q.keyword = std::move(keyword);
    q.leftOption = std::move(left);
    q.rightOption = std::move(right);
    return q;
}

TEST(ContentReview, NearlyIdenticalPairsAreAlikeAndDifferentOnesAreNot) {
    const QuestionSO base = question("adopt", "a cat", "a dog");
    const QuestionSO trip = question("travel to", "the Moon", "the bottom of the ocean");
    struct Case {
        const char* what;
        const QuestionSO& earlier;
        QuestionSO later;
        bool alike;
    };
    const Case cases[] = {
        {"the same", base, question("adopt", "a cat", "a dog"), true},
        {"options swapped", base, question("adopt", "a dog", "a cat"), true},
        {"case and punctuation", base, question("Adopt!", "A cat", "a dog?"), true},
        {"articles and plurals", base, question("adopt", "cats", "the dog"), true},
        {"same two options, another title", base, question("have", "a cat", "a dog"), true},
        {"a slip in a long word", trip, question("travel to", "the Moon", "the botom of the ocean"),
         true},
        {"a slip in the title", trip, question("travle to", "the moon", "the bottom of the ocean"),
         true},
        {"one option differs", base, question("adopt", "a cat", "a horse"), false},
        {"a short word differs by a letter", base, question("adopt", "a cat", "a hog"), false},
        {"another title, one option shared", base, question("be", "a cat", "a lion"), false},
        {"another choice", trip, question("travel to", "the Moon", "the top of a volcano"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(content::nearlyAlike(c.earlier, c.later), c.alike) << c.what;
        EXPECT_EQ(content::nearlyAlike(c.later, c.earlier), c.alike) << c.what << " (reversed)";
    }
}

TEST(ContentReview, NamesEachRepeatOnceAndAskForWholeLevels) {
    const std::vector<QuestionSO> catalogue{
        question("adopt", "a cat", "a dog"),      question("eat", "pizza", "pasta"),
        question("adopt", "a cat", "a dog"),      question("eat", "pasta", "Pizza!"),
        question("adopt", "the cat", "the dogs"), question("live", "by the sea", "in a city"),
    };
    std::string texts;
    for (const content::Problem& p : content::reviewCatalogue(catalogue, 3))
        texts += p.text() + "\n";
    EXPECT_EQ(
        texts,
        "questions.json record 3: repeats record 1 (\"adopt\": \"a cat\" or \"a dog\")\n"
        "questions.json record 4: nearly repeats record 2 (\"eat\": \"pasta\" or \"Pizza!\")\n"
        "questions.json record 5: nearly repeats record 1 (\"adopt\": \"the cat\" or \"the "
        "dogs\")\n");

    std::vector<QuestionSO> four(catalogue.begin(), catalogue.begin() + 2);
    four.push_back(question("live", "by the sea", "in a city"));
    four.push_back(question("wear", "a hat", "a scarf"));
    const auto problems = content::reviewCatalogue(four, 3);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(
        problems[0].text(),
        "questions.json: holds 4 questions, not a whole number of 3-question levels: the last "
        "level would run on into the first after the numbering restarts");
}

}  // namespace
