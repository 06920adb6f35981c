#include <gtest/gtest.h>

#include "question_scene.h"

using namespace wyr;
using qtest::QuestionScene;

namespace {

// A fresh install answers the three questions of level 1 with the slider and reaches the
// level-end panel.
TEST_F(QuestionScene, ThreeAnswersFromAFreshStoreReachTheLevelEnd) {
    loadScenes();
    World& w = host.world();
    ASSERT_EQ(stored("question"), 1);
    ASSERT_EQ(stored("money"), 0);

    int shown = 0;
    for (int q = 1; q <= 3; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(s.caption->text, "LEVEL\n1");
        EXPECT_EQ(s.leftText->text, "left " + std::to_string(q));
        s.leftPercent->text.clear();
        releaseAt(q == 2 ? 10.f : 0.f);
        host.advance(0.6);
        ASSERT_TRUE(s.statistics->activeSelf());
        host.advance(0.05);
        if (s.leftPercent->text.empty()) {
            // The statistics store's body is still to come: start the display as it would.
            showStatistic(q == 2 ? SideType::Right : SideType::Left);
        }
        host.advance(3.5);
        int left = std::stoi(s.leftPercent->text), right = std::stoi(s.rightPercent->text);
        EXPECT_EQ(left + right, 100);
        shown += q == 2 ? right : left;
        EXPECT_EQ(stored("money"), shown);
        EXPECT_EQ(s.moneyText->text, std::to_string(shown));
        ASSERT_TRUE(host.tap("Next"));
        host.frame();
    }

    EXPECT_EQ(stored("level"), 2);
    EXPECT_EQ(stored("question"), 4);
    EXPECT_EQ(shown, 150) << "a fake or fresh store shows 50 % / 50 %";
    EXPECT_EQ(w.activeSceneIndex(), 1);
    EXPECT_TRUE(s.panelBody->activeSelf());
    EXPECT_FLOAT_EQ(s.progress->fillAmount, 1);
    EXPECT_EQ(s.panel->unlockedContentText->text, "Card 0");
    EXPECT_EQ(w.nameErrors(), 0);
}

// The last question of the catalogue is asked and closes its level; the numbering then restarts
// with the next level, so the wrap never stretches a level past its three questions.
TEST_F(QuestionScene, TheWrapRestartsTheNumberingOnALevelBoundary) {
    options.questions = qtest::catalogue(6);
    load(4, 2);
    for (int q = 4; q <= 6; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(s.leftText->text, "left " + std::to_string(q));
        EXPECT_FALSE(s.panelBody->activeSelf());
        releaseAt(0);
        host.advance(4);
        ASSERT_TRUE(host.tap("Next"));
        host.frame();
    }
    EXPECT_TRUE(s.panelBody->activeSelf()) << "the catalogue's last question ends level 2";
    EXPECT_EQ(stored("level"), 3);
    EXPECT_EQ(stored("question"), 7);

    // The map's level button loads the question scene again.
    loadScenes();
    EXPECT_TRUE(host.log().contains("All questions answered!!!"));
    EXPECT_EQ(stored("question"), 1);
    EXPECT_EQ(s.leftText->text, "left 1");
    EXPECT_EQ(s.progress->fillAmount, 0.f);
    EXPECT_EQ(s.caption->text, "LEVEL\n3");
}

}  // namespace
