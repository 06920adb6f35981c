/*
 * Covers how the question manager prepares a question from the stored number, reports it to
 * analytics and keeps that number inside the catalogue. Most tests set options first, because load
 * builds the scene from them, and then read the screen, the store and the log. A number outside
 * the catalogue restarts at 1 without changing the level, and an empty catalogue leaves the store
 * alone. A drag-and-drop question found in the slider scene sends the player on to scene 2. The
 * tutorial tests check when its panel fades in.
 */
#include <gtest/gtest.h>

#include "question_scene.h"

using namespace wyr;
using qtest::QuestionScene;
using services::ProgressionStatus;

namespace {

TEST_F(QuestionScene, StartFillsTheScreenAndReportsTheStart) {
    options.questions[4].keyword = "eat a whole lemon";
    load(5, 2, 120);
    EXPECT_EQ(s.title->text, "Would you rather \n<size=90><b>eat a whole lemon</b></size> ...?");
    EXPECT_EQ(s.leftText->text, "left 5");
    EXPECT_EQ(s.rightText->text, "right 5");
    EXPECT_TRUE(s.picture->enabled());
    EXPECT_EQ(s.picture->sprite, "question5");
    EXPECT_FALSE(s.genericGuy->activeSelf());
    EXPECT_EQ(s.moneyText->text, "120");
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].status, ProgressionStatus::Start);
    EXPECT_EQ(analytics.events[0].first, "Level 2");
    EXPECT_EQ(analytics.events[0].second, "q 5");
    // Question 5 lies within the catalogue, so the message about a restart must not appear.
    EXPECT_FALSE(host.log().containsPrefix("Stored question"));

    // The answer reports completion under the same names, before the numbers advance.
    releaseAt(0);
    host.advance(1.0);
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[1].status, ProgressionStatus::Complete);
    EXPECT_EQ(analytics.events[1].second, "q 5");

    s.qm->OpenSettings();
    EXPECT_TRUE(s.settings->activeSelf());
    EXPECT_EQ(host.world().nameErrors(), 0);
}

TEST_F(QuestionScene, GenericGuyReplacesThePicture) {
    options.questions[0].genericGuy = true;
    load(1);
    // Just the image component is switched off; its game object stays active, as the last check
    // confirms.
    EXPECT_FALSE(s.picture->enabled());
    EXPECT_TRUE(s.genericGuy->activeSelf());
    EXPECT_TRUE(s.picture.object()->activeSelf());
}

// The last question answered without closing a level (a level bar of other than three).
TEST_F(QuestionScene, CatalogueEndRestartsTheNumbering) {
    load(9, 3);                           // the last question of a catalogue of 9
    host.store().setInt("question", 10);  // as the answer leaves it
    s.next->setActive(true);
    ASSERT_TRUE(host.tap("Next"));
    EXPECT_TRUE(host.log().contains("All questions answered!!!"));
    // Read before the next frame: the tap itself resets the stored number. The level stays at 3
    // because running out of questions does not complete it.
    EXPECT_EQ(stored("question"), 1);
    EXPECT_EQ(stored("level"), 3);
    host.frame();
    EXPECT_EQ(host.world().activeSceneIndex(), 1);
    EXPECT_EQ(s.leftText->text, "left 1");
}

TEST_F(QuestionScene, StoredNumberOutsideTheCatalogueRestartsAtOne) {
    // One value above the catalogue of 9 and two below its first number, so both ends of the range
    // are covered.
    for (int stale : {12, 0, -3}) {
        // Without clearing, lines logged in an earlier round would still be there for the checks
        // of this one.
        host.log().clear();
        load(stale, 5);
        EXPECT_TRUE(host.log().contains(
            "Stored question " + std::to_string(stale) +
            " is outside the catalogue of 9 questions; numbering restarts at 1"))
            << stale;
        EXPECT_EQ(stored("question"), 1);
        EXPECT_EQ(stored("level"), 5);
        // The save manager's own copy has to be corrected along with the stored value, or the two
        // would disagree about the current question.
        EXPECT_EQ(SaveLoadManager::Instance()->questionNo, 1);
        EXPECT_EQ(s.leftText->text, "left 1");
        EXPECT_TRUE(host.log().errors().empty());
    }
}

TEST(QuestionManagerOnDemand, EmptyCatalogueChangesNothing) {
    TestHost host;
    host.store().setInt("level", 2);
    host.store().setInt("question", 40);
    World& w = host.world();
    // Scenes 0 to 2 are empty, so scene 3 runs without a question manager of its own and the
    // Instance() call below has to supply one.
    w.setScenes({[](World&) {}, [](World&) {}, [](World&) {},
                 [](World& world) { world.createObject("Map"); }});
    w.loadSceneNow(3);
    host.frame();
    EXPECT_EQ(QuestionManager::Instance()->questionPerLevel, 3);
    // Once started, the manager must neither leave scene 3 nor reset the stored 40. With no
    // questions to number, a restart at 1 would overwrite the player's place for nothing.
    host.advance(0.5);  // its start runs
    EXPECT_EQ(w.activeSceneIndex(), 3);
    EXPECT_TRUE(host.find("Map"));
    EXPECT_EQ(host.store().getInt("question"), 40);
    EXPECT_TRUE(host.log().lines().empty());
    EXPECT_EQ(w.nameErrors(), 0);
}

TEST_F(QuestionScene, DragDropQuestionInTheSliderSceneMovesToSceneTwo) {
    options.questions[0].mechanic = MecType::DragDrop;
    // The figure gets a deliberate offset and scale here, so the checks below can tell that the
    // drag scene resets them: x from 5 to 0 and scale from 3 to 1.
    options.questions[0].dragDropObject = [](GameObject& o) {
        o.setName("Figure");
        o.localPosition = {5, 5, 0};
        o.localScale = {3, 3, 3};
    };
    load(1, 1);
    EXPECT_EQ(host.world().activeSceneIndex(), 2);
    EXPECT_EQ(scene2Builds, 1);
    host.frame();
    // Both scenes prepared the question, so its start was reported twice.
    EXPECT_EQ(analytics.count(ProgressionStatus::Start), 2);
    GameObject* figure = host.find("DragField/Figure");
    ASSERT_TRUE(figure);
    EXPECT_FLOAT_EQ(figure->localPosition.x, 0);
    EXPECT_FLOAT_EQ(figure->localScale.x, 1);
    // Without dragDropOptions the drag scene hides the option labels and shows the bare title.
    EXPECT_FALSE(host.find("LeftCloud"));
    EXPECT_FALSE(host.find("RightCloud"));
    EXPECT_EQ(host.findComponent<Text>("Title")->text,
              "Would you rather \n<size=90><b>keyword 1</b></size> ...?");
    // Level 1, question 1 in the drag scene: its tutorial fades in after a second.
    auto* anim = host.find("TutorialAnim")->getComponent<FadeGroup>();
    // Stops just short of the one-second delay, where the panel must still be invisible; 0.5 s
    // later the fade has to be complete.
    host.advance(0.9);
    EXPECT_FLOAT_EQ(anim->alpha, 0);
    host.advance(0.5);
    EXPECT_FLOAT_EQ(anim->alpha, 1);
    EXPECT_EQ(host.world().nameErrors(), 0);
}

TEST_F(QuestionScene, SliderTutorialOnlyAtLevelFourQuestionEleven) {
    // The default catalogue ends at 9, so question 11 would be sent back to 1 and the tutorial
    // case never reached.
    options.questions = qtest::catalogue(12);
    // The second and third cases each miss one half of the condition, which shows that level and
    // question must both match.
    for (auto [level, question, shown] :
         {std::tuple{4, 11, true}, std::tuple{4, 10, false}, std::tuple{3, 11, false}}) {
        load(question, level);
        host.advance(0.9);
        auto* fade = s.tutorial->getComponent<FadeGroup>();
        EXPECT_FLOAT_EQ(fade->alpha, 0);
        host.advance(0.5);
        EXPECT_FLOAT_EQ(fade->alpha, shown ? 1.f : 0.f) << level << "/" << question;
        EXPECT_TRUE(s.tutorial->activeSelf()) << "the slider scene leaves its panel alone";
    }
}

}  // namespace
