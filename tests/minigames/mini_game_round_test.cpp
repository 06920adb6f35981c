// The round set-up the two quiz mini-games share: the category, the questions drawn for it and
// the countdown, checked on their own (the games' tests see them through whole rounds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/MiniGameRound.h"
#include "platform/testing/test_host.h"

namespace {

using namespace wyr;

enum class Kind { A, B, C };

struct Item {
    Kind title;
    int no;
};

TEST(MiniGameRound, CategoryIsDrawnOnlyWhenTheKeyExists) {
    TestHost host;
    Kind drawn = Kind::C;
    EXPECT_EQ(minigames::chooseCategory(host.world().random(), 3, Kind::A, drawn), Kind::A);
    EXPECT_EQ(drawn, Kind::C);  // nothing drawn
    ASSERT_TRUE(host.store().hasKey("miniGameEnum"));
    EXPECT_EQ(host.store().getInt("miniGameEnum"), 0);

    std::vector<bool> seen(3);
    for (int i = 0; i < 60; ++i) {
        const Kind k = minigames::chooseCategory(host.world().random(), 3, Kind::A, drawn);
        EXPECT_EQ(k, drawn);
        seen[static_cast<size_t>(k)] = true;
    }
    EXPECT_EQ(seen, std::vector<bool>(3, true));
}

TEST(MiniGameRound, QuestionsAreTheCategorysShuffledAndCutToTheNumber) {
    const std::vector<Item> pool{{Kind::A, 1}, {Kind::B, 2}, {Kind::A, 3}, {Kind::A, 4},
                                 {Kind::C, 5}, {Kind::A, 6}, {Kind::B, 7}};
    struct Case {
        Kind title;
        int number;
        size_t listed, asked;
    };
    for (const Case& c : {Case{Kind::A, 2, 4, 2}, Case{Kind::A, 9, 4, 4}, Case{Kind::B, 0, 2, 0},
                          Case{Kind::C, -1, 1, 0}}) {
        Random random(3);
        std::vector<Item> listed{{Kind::C, 99}}, asked{{Kind::C, 99}};  // replaced, not added to
        minigames::drawQuestions(random, pool, c.title, c.number, listed, asked);
        ASSERT_EQ(listed.size(), c.listed) << c.number;
        ASSERT_EQ(asked.size(), c.asked) << c.number;
        int sum = 0;
        for (const Item& q : listed) {
            EXPECT_EQ(q.title, c.title);
            sum += q.no;
        }
        int want = 0;
        for (const Item& q : pool) want += q.title == c.title ? q.no : 0;
        EXPECT_EQ(sum, want);  // each of the category once
        for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].no, listed[i].no);
    }
}

TEST(MiniGameRound, CountdownShowsRoundedSecondsThenStopsAtZero) {
    TestHost host;
    GameObject& o = host.world().createObject("Timer");
    Ref<Text> label(&o.addComponent<Text>());
    float timerC = 2.6f;
    bool timerB = true;
    EXPECT_FALSE(minigames::countdownStep(timerC, timerB, label, 1.0f));
    EXPECT_EQ(label->text, "3");  // the value before this frame, rounded
    EXPECT_FALSE(minigames::countdownStep(timerC, timerB, label, 1.0f));
    EXPECT_EQ(label->text, "2");
    EXPECT_TRUE(minigames::countdownStep(timerC, timerB, label, 1.0f));  // 0.6 - 1 is below 0
    EXPECT_FALSE(timerB);
    EXPECT_EQ(label->text, "0");
    const float stopped = timerC;
    EXPECT_TRUE(minigames::countdownStep(timerC, timerB, label, 1.0f));  // over, every frame
    EXPECT_EQ(timerC, stopped);

    // A missing label is only reached when written: a running countdown needs it, a stopped one
    // above 0 does not.
    Ref<Text> none;
    timerC = 5;
    EXPECT_FALSE(minigames::countdownStep(timerC, timerB, none, 1.0f));
    timerB = true;
    EXPECT_THROW(minigames::countdownStep(timerC, timerB, none, 1.0f), MissingReference);
}

}  // namespace
