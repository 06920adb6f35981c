// The path through the real scenes: every kind of mini-game stop opens its game (never a
// placeholder), whose end panel's next returns straight to the map, without an interstitial, with
// the stop completed and the level it gated current; and every mini-game scene carries what a
// player and the services expect around the game.
#include <gtest/gtest.h>

#include <string>

#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "map/MapLevelButton.h"
#include "minigames/end_panel/EndMiniGamePanel.h"
#include "online/ExampleGUI.h"
#include "online/TevoDemoScript.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "scenes/MapLayout.h"
#include "scenes/SceneList.h"

using namespace wyr;

namespace {

TEST(WholePath, EachKindOfStopPlaysItsGameAndLeadsBackToTheLevelItGated) {
    int kinds = 0;
    for (const scenes::MapStop& stop : scenes::mapStops(12)) {
        if (!stop.miniGame) continue;
        ++kinds;
        const std::string name = "MiniGame" + std::to_string(stop.number);
        const std::string level = "Level" + std::to_string(stop.gatedLevel);
        SCOPED_TRACE(name + " before " + level);
        TestHost host;
        host.world().setScenes(scenes::sceneList());
        // At the start of the gated level, every earlier stop done.
        host.store().setInt("level", stop.gatedLevel);
        host.store().setInt("question", 3 * (stop.gatedLevel - 1) + 1);
        for (int n = 1; n < stop.number; ++n) host.store().setInt("mg" + std::to_string(n), 1);
        host.store().setInt("money", 40);
        host.world().loadSceneNow(3);
        host.advance(2.9);
        ASSERT_TRUE(host.find(name + "/CurrentMode/Highlight"));
        ASSERT_TRUE(host.find(level + "/LockedMode"));
        ASSERT_TRUE(host.tap(name));
        host.advance(0.5);
        ASSERT_EQ(host.world().activeSceneIndex(), stop.scene());
        EXPECT_EQ(host.find("BackToMapButton") != nullptr, true) << "a way back to the map";
        EXPECT_NE(host.find("MoneyText"), nullptr);
        EXPECT_NE(host.find("SettingsButton"), nullptr);

        // The game ends with a reward; the panel pays it on next and marks the stop.
        auto* panel = host.world().findObjectOfType<EndMiniGamePanel>();
        ASSERT_NE(panel, nullptr) << "scene " << stop.scene() << " is not a mini-game";
        panel->collectedMoney = 25;
        panel->makeEndGame();
        host.advance(4.5);
        ASSERT_TRUE(host.tap("MiniGameNextButton"));
        host.frame();
        EXPECT_EQ(host.world().activeSceneIndex(), 3) << "no interstitial before the map";
        EXPECT_EQ(host.find("InterstitialAd"), nullptr);
        EXPECT_EQ(host.store().getInt("mg" + std::to_string(stop.number)), 1);
        EXPECT_EQ(host.store().getInt("money"), 65);
        EXPECT_EQ(host.store().getInt("level"), stop.gatedLevel);
        // The level opens with its unlock animation, one second after the map starts.
        host.advance(1.2);
        EXPECT_TRUE(host.find(name + "/CompletedMode"));
        EXPECT_TRUE(host.find(level + "/CurrentMode/Highlight"));
        EXPECT_TRUE(host.find(level + "/LockedMode"));
        host.advance(0.6);
        EXPECT_TRUE(host.find(level + "/OpenEffect"));
        host.advance(0.8);
        EXPECT_FALSE(host.find(level + "/LockedMode"));
        EXPECT_FALSE(host.find(level + "/OpenEffect"));
        ASSERT_TRUE(host.tap(level));
        host.advance(0.5);
        EXPECT_EQ(host.world().activeSceneIndex() == 1 || host.world().activeSceneIndex() == 2,
                  true);
    }
    EXPECT_EQ(kinds, 3);
}

// Scenes 4 to 7 (the three stops and the bonus round): saved progress, the saved coins on show,
// sounds and music, the settings behind their button, both services, and a way back to the map.
TEST(WholePath, EveryMiniGameSceneHasTheFrameAroundItsGame) {
    for (int scene : {4, 5, 6, 7}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        TestHost host;
        host.world().setScenes(scenes::sceneList());
        host.store().setInt("money", 345);
        host.world().loadSceneNow(scene);
        host.advance(0.1);
        World& w = host.world();
        EXPECT_NE(w.findObjectOfType<SaveLoadManager>(), nullptr);
        EXPECT_NE(w.findObjectOfType<SFXManager>(), nullptr);
        EXPECT_NE(w.findObjectOfType<bgMusic>(), nullptr);
        EXPECT_NE(ExampleGUI::find(), nullptr);
        EXPECT_NE(TevoDemoScript::find(), nullptr);
        ASSERT_NE(host.find("MoneyText"), nullptr);
        EXPECT_EQ(host.find("MoneyText")->getComponent<Text>()->text, "345");
        EXPECT_EQ(w.findObjectOfType<EndMiniGamePanel>() != nullptr, scene != 7)
            << "the bonus round pays nothing";

        ASSERT_TRUE(host.tap("SettingsButton"));
        host.advance(0.6);
        ASSERT_NE(host.find("SettingsPanel"), nullptr);
        const std::string music = host.store().getString("music");
        ASSERT_TRUE(host.tap("MusicButton"));
        EXPECT_NE(host.store().getString("music"), music);
        ASSERT_TRUE(host.tap("CloseSettingsButton"));
        host.advance(0.6);
        EXPECT_EQ(host.find("SettingsPanel"), nullptr);

        ASSERT_TRUE(host.tap("BackToMapButton"));
        host.frame();
        EXPECT_EQ(w.activeSceneIndex(), 3);
        EXPECT_EQ(host.store().getInt("money"), 345);
        EXPECT_EQ(w.nameErrors(), 0);
    }
}

}  // namespace
