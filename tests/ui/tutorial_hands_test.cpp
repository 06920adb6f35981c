/*
 * Times the tutorial hand's sweeps, the hand-back of the settings button after the exit fade, and
 * the start screen's change to the map. The hand tests share a fixture that links panel, hand and
 * button before they wake; the start screen is built by a scene loader, so that a real scene
 * change can be followed. Most checks sit just before and just after a moment, so the amounts of
 * time advanced matter.
 */
#include <gtest/gtest.h>

#include "platform/testing/test_host.h"
#include "ui/TutorialHands.h"

using namespace wyr;

namespace {

constexpr double kFrame = 1.0 / TestHost::kFrameRate;

struct TutorialFixture : ::testing::Test {
    TestHost host;
    GameObject* panel = nullptr;
    GameObject* hand = nullptr;
    Button* settings = nullptr;
    handAnimScript* anim = nullptr;

    void SetUp() override {
        World& w = host.world();
        World::ConstructionScope scope(w);
        settings = &w.createObject("SettingsButton").addComponent<Button>();
        panel = &w.createObject("TutorialPanel");
        panel->addComponent<FadeGroup>();
        hand = &w.createObject("Hand", panel);
        anim = &hand->addComponent<handAnimScript>();
        anim->tutPanel = panel->handle();
        // The button stands outside the panel, so fading the panel doesn't by itself decide
        // whether it can be pressed; the script has to switch it.
        anim->settingButton = settings;
    }
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }
};

TEST_F(TutorialFixture, HandSweepsRightThenLeftAndRepeatsEveryTwoSeconds) {
    host.frame();  // start: the first sweep begins
    // One sweep takes a second: right to 447 by 1 s, then left to -338 by 2 s.
    host.advance(1);
    EXPECT_FLOAT_EQ(hand->localPosition.x, 447);
    host.advance(0.5);
    EXPECT_LT(hand->localPosition.x, 447);
    host.advance(0.5);
    EXPECT_FLOAT_EQ(hand->localPosition.x, -338);
    host.advance(1);  // the next call, at the 2-second mark, sweeps right again
    EXPECT_NEAR(hand->localPosition.x, 447, 1);
    EXPECT_TRUE(anim->isInvoking("Anim"));
}

TEST_F(TutorialFixture, SettingsButtonComesBackOnlyWhenTheExitFadeHasEnded) {
    host.frame();
    anim->hideSettings();
    EXPECT_FALSE(settings->interactable);
    anim->exitTutorial();
    // The fade ends between 0.2 s and 0.25 s after exitTutorial; until then the button stays
    // locked and the hand keeps its loop.
    host.advance(0.2);
    EXPECT_FALSE(settings->interactable);
    EXPECT_TRUE(anim->isInvoking("Anim"));
    host.advance(0.05);
    EXPECT_TRUE(settings->interactable);
    EXPECT_FALSE(anim->isInvoking("Anim"));
    auto* group = panel->getComponent<FadeGroup>();
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->blocksRaycasts);  // the faded panel lets the question's touches through
}

TEST_F(TutorialFixture, DisablingTheHandStopsItsLoop) {
    host.frame();
    hand->setActive(false);
    // No frame runs in between, so the repeat must be cancelled by the deactivation itself.
    EXPECT_FALSE(anim->isInvoking("Anim"));
}

// ---- start screen ----

struct StartScreen {
    GameObject* root = nullptr;
    // Stays null when the screen is built without a bar.
    Image* bar = nullptr;
    GameObject* sol = nullptr;
    GameObject* sag = nullptr;
};

StartScreen buildStartScreen(World& w, bool withBar) {
    StartScreen s;
    s.root = &w.createObject("StartScreen");
    s.root->addComponent<FadeGroup>();
    auto& anim = s.root->addComponent<StartGameScreenAnim>();
    if (withBar) {
        s.bar = &w.createObject("Fill", s.root).addComponent<Image>();
        s.bar->fillMethod = FillMethod::Horizontal;
        // Starts below full, so reaching 1 later proves that the bar was filled.
        s.bar->fillAmount = 0.1f;
        anim.fillbar = s.bar;
    }
    s.sol = &w.createObject("Sol", s.root);
    s.sag = &w.createObject("Sag", s.root);
    anim.sol = s.sol->handle();
    anim.sag = s.sag->handle();
    for (int i = 0; i < 4; ++i) {
        GameObject& t = w.createObject("Target" + std::to_string(i), s.root);
        // Each target gets its own position, (i + 1, -i), so where sol and sag end up tells which
        // target they went to: (3, -2) can only be target 2.
        t.localPosition = {static_cast<float>(i + 1), static_cast<float>(-i), 0};
        anim.solSagTargets[static_cast<size_t>(i)] = t.handle();
    }
    return s;
}

TEST(StartGameScreenAnimTest, LoadsTheMapAtThreeSecondsAndFadesOutOverItWithoutCatchingTouches) {
    for (bool withBar : {true, false}) {
        SCOPED_TRACE(withBar ? "with bar" : "without bar");
        TestHost host;
        World& w = host.world();
        StartScreen screen;
        auto empty = [](World&) {};
        // The map has to be scene 3, so two empty scenes fill the indices between. The first
        // loader writes to screen, which the checks below read once scene 0 is loaded.
        w.setScenes({[&](World& wd) { screen = buildStartScreen(wd, withBar); }, empty, empty,
                     [](World& wd) { wd.createObject("Map"); }});
        w.loadSceneNow(0);
        host.frame();  // start
        const double t0 = w.time();

        host.advance(2.75);
        if (withBar) {
            EXPECT_EQ(screen.bar->fillAmount, 1);
        }
        EXPECT_EQ(screen.sol->position(), (Vec3{3, -2, 0}));  // target 2
        EXPECT_EQ(screen.sag->position(), (Vec3{4, -3, 0}));  // target 3
        while (w.time() < t0 + 3 - kFrame - 1e-9) host.frame();
        // The loop above stops one frame short of the 3 s mark, with 1e-9 absorbing rounding, so
        // the old scene must still be active here and the next frame must switch.
        EXPECT_EQ(w.activeSceneIndex(), 0);
        host.frame();
        EXPECT_EQ(w.activeSceneIndex(), 3);
        ASSERT_NE(host.find("Map"), nullptr);
        ASSERT_NE(host.find("StartScreen"), nullptr);  // persistent, fading over the map

        // Reading through root is valid after the scene change only because the screen persists,
        // which the assertion above has just confirmed.
        auto* group = screen.root->getComponent<FadeGroup>();
        EXPECT_TRUE(group->blocksRaycasts);
        host.advance(0.5);
        EXPECT_EQ(group->alpha, 0);
        EXPECT_FALSE(group->blocksRaycasts);
        EXPECT_EQ(w.nameErrors(), 0);
        EXPECT_TRUE(host.log().errors().empty());
    }
}

}  // namespace
