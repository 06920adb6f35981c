/*
 * Follows a level from its progress bar to the end-of-level panel and on to the next scene. The
 * fixture's load takes a question, a level and a balance; the tests then answer, call the bar or
 * panel directly, or tap buttons, and read the results from the store and the scene objects. The
 * bar decides whether Next opens the panel or loads another question. The panel reveals its
 * buttons on a timer, so tests advance the clock past a button's moment before tapping it.
 */
#include <gtest/gtest.h>

#include "question_scene.h"

using namespace wyr;
using qtest::QuestionScene;

namespace {

// The fills follow from the question's place in its level: startFill is ((question - 1) %
// perLevel) / perLevel and endFill is one share more. Question 3 of 5 gives 2/5 = 0.4 and then
// 0.6. The level is achieved when question is a multiple of perLevel.
struct BarCase {
    int perLevel, question;
    float startFill, endFill;
    bool achieved;
};

class LevelBarTest : public QuestionScene, public ::testing::WithParamInterface<BarCase> {};

TEST_P(LevelBarTest, StartsWithTheAnsweredShareAndFillsForTheAnswer) {
    const BarCase& p = GetParam();
    load(p.question, 7);
    if (p.perLevel != 3) {
        // As the ad manager does once its remote configuration arrives.
        s.qm->questionPerLevel = p.perLevel;
        // load has already set the bar up for three questions per level, so it must be started
        // again to take the new count. For question 3 the starting fill moves from 2/3 to 0.4.
        s.bar->fakeStart();
    }
    EXPECT_EQ(s.caption->text, "LEVEL\n7");
    EXPECT_FLOAT_EQ(s.progress->fillAmount, p.startFill);
    s.bar->FillLevelBar(0.5f);
    // levelAchieved is read before any time passes: it is settled when the fill begins, not when
    // the animation ends.
    EXPECT_EQ(s.bar->levelAchieved, p.achieved);
    host.advance(0.25);
    if (p.startFill != p.endFill) {
        EXPECT_NE(s.progress->fillAmount, p.endFill) << "fills over 0.5 s";
    }
    // Together with the 0.25 s above this makes 0.55 s, just past the 0.5 s fill.
    host.advance(0.3);
    EXPECT_FLOAT_EQ(s.progress->fillAmount, p.endFill);
    if (soundsLive) {
        EXPECT_EQ(soundCount("Level_Up"), p.achieved ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelBarTest,
    ::testing::Values(BarCase{3, 1, 0, 1.f / 3, false}, BarCase{3, 2, 1.f / 3, 2.f / 3, false},
                      BarCase{3, 3, 2.f / 3, 1, true}, BarCase{3, 4, 0, 1.f / 3, false},
                      BarCase{3, 6, 2.f / 3, 1, true}, BarCase{5, 3, 0.4f, 0.6f, false},
                      BarCase{5, 5, 0.8f, 1, true}, BarCase{5, 6, 0, 0.2f, false}));

TEST_F(QuestionScene, LevelEndOpensThePanelInsteadOfLoading) {
    // The stored number selects the card on the panel, hence "Card 2" and "Locked Card 2" below.
    host.store().setInt("endGameContent", 2);
    load(6);
    releaseAt(0);
    host.advance(1.0);
    ASSERT_TRUE(s.bar->levelAchieved);
    ASSERT_TRUE(host.tap("Next"));
    host.frame();
    EXPECT_EQ(host.world().activeSceneIndex(), 1);
    EXPECT_TRUE(s.qm) << "the question scene stays";
    EXPECT_FALSE(s.next->activeSelf());
    EXPECT_TRUE(s.panelBody->activeSelf());
    EXPECT_EQ(s.panelCanvas->sortingOrder, 6);
    EXPECT_EQ(s.panel->unlockedContentText->text, "Card 2");
    EXPECT_EQ(s.panel->locakedContentText->text, "Locked Card 2");

    // The opening brings in the buttons at 1, 3 and 4 seconds, and ends the confetti at 4.1.
    struct Step {
        double at;
        bool rewarded, coin, next, konfeti;
    };
    double now = 0;
    for (Step st : {Step{0.9, false, false, false, true}, Step{1.1, true, false, false, true},
                    Step{2.9, true, false, false, true}, Step{3.1, true, true, false, true},
                    Step{4.05, true, true, true, true}, Step{4.2, true, true, true, false}}) {
        // The times in the table count from the panel's opening, so the clock moves by the
        // difference: 0.9 s first, then 0.2 s to reach 1.1. The steps sit just before and after
        // each change, which pins its moment closely.
        host.advance(st.at - now);
        now = st.at;
        EXPECT_EQ(s.rewardedButton->activeSelf(), st.rewarded) << st.at;
        EXPECT_EQ(s.coinButton->activeSelf(), st.coin) << st.at;
        EXPECT_EQ(s.panelNext->activeSelf(), st.next) << st.at;
        EXPECT_EQ(s.konfeti->activeSelf(), st.konfeti) << st.at;
    }
    host.advance(0.1);
    EXPECT_FLOAT_EQ(s.panelNext->localScale.x, 1) << "popped in over 0.25 s";
    EXPECT_EQ(host.world().nameErrors(), 0);
}

// The cases imply a price of 100: 150 leaves 50, 100 leaves 0, and 99 is not charged. relabel
// tells whether the money text is rewritten; without a charge it keeps "before".
struct Purchase {
    int balance, after;
    bool relabel;
};

class UnlockTest : public QuestionScene, public ::testing::WithParamInterface<Purchase> {};

TEST_P(UnlockTest, CoinButtonUnlocksAndChargesOnlyAFullPrice) {
    const Purchase& p = GetParam();
    load(6, 2, p.balance);
    s.moneyText->text = "before";
    s.panel->makeEndGame();
    // The coin button appears 3 s after the panel opens, so the tap has to wait for it.
    host.advance(3.2);
    ASSERT_TRUE(host.tap("CoinUnlock"));
    EXPECT_EQ(stored("money"), p.after);
    EXPECT_EQ(s.moneyText->text, p.relabel ? std::to_string(p.after) : "before");
    // From here to the flash the expectations are the same for every balance; the price affects
    // just the stored money and its label.
    EXPECT_FALSE(s.locked->activeSelf());
    EXPECT_TRUE(s.unlocked->activeSelf());
    EXPECT_FALSE(s.coinButton->getComponent<Button>()->interactable);
    EXPECT_FALSE(s.rewardedButton->getComponent<Button>()->interactable);
    EXPECT_TRUE(s.flash->activeSelf());
    host.advance(0.8);
    EXPECT_FALSE(s.flash->activeSelf());
    EXPECT_FALSE(s.panel->isRewardedWatched);
}

INSTANTIATE_TEST_SUITE_P(Balances, UnlockTest,
                         ::testing::Values(Purchase{150, 50, true}, Purchase{100, 0, true},
                                           Purchase{99, 99, false}));

TEST_F(QuestionScene, LeavingThePanelAdvancesAndSavesTheCard) {
    // Leaving moves on by one card, 1 to 2, and 4 wraps to 0. A stored 9, beyond the wrap point,
    // also ends at 0.
    for (auto [from, to] : {std::pair{4, 0}, std::pair{1, 2}, std::pair{9, 0}}) {
        host.store().setInt("endGameContent", from);
        load(6);
        s.panel->makeEndGame();
        host.advance(4.2);
        ASSERT_TRUE(host.tap("PanelNext"));  // no ad manager: the interstitial counts as skipped
        EXPECT_EQ(stored("endGameContent"), to) << from;
        EXPECT_EQ(host.world().activeSceneIndex(), 3);
    }
    EXPECT_EQ(host.world().nameErrors(), 0);
}

TEST_F(QuestionScene, RewardedUnlockSkipsTheInterstitial) {
    load(6, 2, 40);
    s.panel->makeEndGame();
    host.advance(4.2);
    ASSERT_TRUE(host.tap("Rewarded"));  // no ad manager: nothing happens
    EXPECT_TRUE(s.locked->activeSelf());
    // Stands in for a completed ad by calling the success handler directly. It unlocks the card
    // and marks the reward as watched without touching the balance of 40.
    s.panel->unlockCardAdsButtonSuccess();
    EXPECT_TRUE(s.panel->isRewardedWatched);
    EXPECT_TRUE(s.unlocked->activeSelf());
    EXPECT_FALSE(s.coinButton->getComponent<Button>()->interactable);
    EXPECT_EQ(stored("money"), 40);
    ASSERT_TRUE(host.tap("PanelNext"));
    EXPECT_EQ(host.world().activeSceneIndex(), 3);
    EXPECT_EQ(stored("endGameContent"), 1);
}

TEST_F(QuestionScene, NextWithinALevelLoadsTheNextQuestionScene) {
    // The list counts from zero, so index 4 is question 5, the one reached by the second tap on
    // Next.
    options.questions[4].mechanic = MecType::DragDrop;
    load(3, 1);
    // No question is answered in this test, so the button an answer would bring up is shown by
    // hand.
    s.next->setActive(true);
    host.store().setInt("question", 4);  // as the answer left it
    // This reference turns false once its manager is destroyed. That proves a reload, which the
    // scene index alone cannot, since it is 1 before and after.
    Ref<QuestionManager> before = s.qm;
    ASSERT_TRUE(host.tap("Next"));
    EXPECT_EQ(host.world().activeSceneIndex(), 1);
    EXPECT_FALSE(before) << "scene 1 was loaded afresh";
    EXPECT_EQ(scene2Builds, 0);
    host.frame();
    s.next->setActive(true);
    host.store().setInt("question", 5);
    ASSERT_TRUE(host.tap("Next"));
    EXPECT_EQ(host.world().activeSceneIndex(), 2);
    EXPECT_EQ(scene2Builds, 1);
    if (soundsLive) {
        EXPECT_GE(soundCount("Click_Open"), 1);
    }
}

}  // namespace
