// Scenes 6 and 7 as the game builds them: every stable name, no error line, a start on its own
// (--scene 6 / --scene 7), and their place at the end of the scene list that
// MiniGameAPKManager.NextMiniGame walks (4, 5, 6, 7, then 0).
#include <gtest/gtest.h>

#include <string_view>

#include "core/SceneNavigation.h"
#include "platform/testing/test_host.h"
#include "scenes/SceneList.h"

using namespace wyr;

namespace {

// Registers the full scene list in a fresh host for each test and jumps straight to a scene by its
// index. One test counts the expected names in the object trees and samples the countdown; the
// other steps onward through the mini-game manager, with a frame before and after the call.
class SixthSenseScenesTest : public ::testing::Test {
  protected:
    TestHost host;
    void SetUp() override { host.world().setScenes(scenes::sceneList()); }
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }
    // Counts objects of that name, active or not.
    int named(std::string_view name) {
        int n = 0;
        // A std::function, so that the lambda can call itself through the captured reference.
        std::function<void(GameObject&)> walk = [&](GameObject& o) {
            n += o.name() == name;
            for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
        };
        for (GameObject* r : host.world().roots()) walk(*r);
        return n;
    }
};

TEST_F(SixthSenseScenesTest, BothScenesBuildWithEveryStableNameAndNoErrors) {
    struct Case {
        int scene;
        std::vector<std::string_view> names;
    };
    for (const Case& c : {
             Case{6,
                  {"Card1", "Card2", "Card3", "Card4", "Card5", "SixthSenseTimer",
                   "DifficultyBadge", "ChooseText", "HintText", "TutorialPanel", "Confetti",
                   "ResultPanel", "ResultText", "Cookie", "Fortune", "FortuneText", "MoneyText",
                   "EndMiniGamePanel", "BackToMapButton"}},
             Case{7,
                  {"Circle1", "Circle2", "Circle3", "Circle4", "SixthSenseTimer", "DifficultyBadge",
                   "ChooseText", "HintText", "TutorialPanel", "Confetti", "ResultPanel",
                   "ResultText", "ResultNextButton", "MoneyText", "BackToMapButton"}},
         }) {
        SCOPED_TRACE(c.scene);
        // Both cases share one host, so objects left over from scene 6 would show up as duplicates
        // of the names scene 7 also uses.
        host.world().loadSceneNow(c.scene);
        host.advance(1);
        EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
        for (std::string_view n : c.names) EXPECT_EQ(named(n), 1) << n;
        // One second in, the countdown must read 9 point something; "10" or "8." would fail.
        EXPECT_EQ(host.find("SixthSenseTimer")->getComponent<Text>()->text.substr(0, 2), "9.");
    }
}

TEST_F(SixthSenseScenesTest, TheBonusRoundIsTheLastSceneSoNextMiniGameRunsOnToTheStart) {
    // With 8 scenes the last index is 7, so the step after it wraps to 0.
    ASSERT_EQ(host.world().sceneCount(), 8);
    for (auto [from, to] : {std::pair{6, 7}, std::pair{7, 0}}) {
        host.world().loadSceneNow(from);
        host.frame();
        // The manager is fetched again after each load, so the call goes to the current instance.
        MiniGameAPKManager::Instance()->NextMiniGame();
        host.frame();
        EXPECT_EQ(host.world().activeSceneIndex(), to) << from;
    }
}

}  // namespace
