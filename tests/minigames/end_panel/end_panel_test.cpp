// The mini-game end panel in a scene made by buildMiniGameScene: the opening (events, coins,
// buttons popping in at 1, 3 and 4 s), paying on leaving, the double-coin video in dev mode and
// over the house network, next and replay, and a reward that arrives after its panel is gone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/SaveLoadManager.h"
#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/minigame_scene.h"
#include "scenes/MiniGameScene.h"

namespace mgtest {
namespace {

class EndPanelTest : public MiniGameSceneTest {
  protected:
    Ref<EndMiniGamePanel> panel;

    void SetUp() override {
        MiniGameSceneTest::SetUp();
        buildScene4 = [this](World& w) { panel = scenes::buildMiniGameScene(w).endPanel; };
    }

    // Opens the panel with a reward and waits until every button is in.
    void open(int reward) {
        panel->collectedMoney = reward;
        panel->makeEndGame();
        host.advance(4.2);
    }

    // Double coins the way the player does: the button, then the video to its end.
    void watchDoubleCoinVideo() {
        ASSERT_TRUE(host.tap("DoubleCoinButton"));
        if (panel->doubleCoinCollected && settings.getBool("ads.devMode", false)) return;
        host.advance(5.5);
        ASSERT_FALSE(host.find("RewardedAd"));
    }
};

TEST_F(EndPanelTest, OpeningReportsShowsTheCoinsAndPopsTheButtonsInOneAfterAnother) {
    load();
    settle();
    ASSERT_FALSE(host.find("EndMiniGamePanel"));
    auto* canvas = host.find("EndMiniGameCanvas")->getComponent<Canvas>();
    EXPECT_EQ(canvas->sortingOrder, 2);
    panel->collectedMoney = 140;
    panel->makeEndGame();
    EXPECT_TRUE(host.find("EndMiniGamePanel"));
    EXPECT_EQ(canvas->sortingOrder, 6);
    EXPECT_EQ(host.findComponent<Text>("MiniGameCoinText")->text, "140");
    auto progression = logged("analytics", "progression");
    ASSERT_EQ(progression.size(), 1u);
    EXPECT_EQ(progression[0]["status"], "complete");
    EXPECT_EQ(progression[0]["progression01"], "Minigame");
    EXPECT_FALSE(progression[0].contains("progression02"));
    EXPECT_EQ(tokenCount("endMiniGame"), 1);
    // The title label is the first child of the content's third child.
    EXPECT_EQ(host.find("EndMiniGamePanel")->child(2)->child(0)->getComponent<Text>()->text,
              "WELL DONE!");

    struct Step {
        double at;
        bool doubleIn, replayIn, nextIn, confetti;
    };
    const Step steps[] = {{0.9, false, false, false, true},
                          {1.3, true, false, false, true},
                          {3.3, true, true, false, true},
                          {4.05, true, true, true, true},
                          {4.3, true, true, true, false}};
    double t = 0;
    for (const Step& s : steps) {
        host.advance(s.at - t);
        t = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(host.find("DoubleCoinButton") != nullptr, s.doubleIn);
        EXPECT_EQ(host.find("ReplayButton") != nullptr, s.replayIn);
        EXPECT_EQ(host.find("MiniGameNextButton") != nullptr, s.nextIn);
        EXPECT_EQ(host.find("Confetti0") != nullptr, s.confetti);
    }
    EXPECT_FLOAT_EQ(host.find("MiniGameNextButton")->localScale.x, 1);
}

TEST_F(EndPanelTest, ButtonsCannotBeTappedBeforeTheyPopIn) {
    host.store().setInt("money", 10);
    load();
    open(0);
    host.world().loadSceneNow(4);  // a fresh panel
    host.frame();
    panel->collectedMoney = 40;
    panel->makeEndGame();
    host.advance(0.5);
    EXPECT_FALSE(host.tap("DoubleCoinButton"));
    EXPECT_FALSE(host.tap("ReplayButton"));
    EXPECT_FALSE(host.tap("MiniGameNextButton"));
    // A tap where the next button will be lands on the dim and does nothing.
    host.tap(Vec2{0, -700});
    host.frame();
    EXPECT_EQ(mapLoads, 0);
    EXPECT_EQ(money(), 10);
}

struct LeaveCase {
    const char* name;
    int reward;
    int doubles;  // double-coin videos watched
    bool next;    // else replay
    bool devMode;
    int paid;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveTest : public EndPanelTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, PaysThePlainRewardOnLeavingOrTwiceItPerVideo) {
    const LeaveCase& c = GetParam();
    if (c.devMode) settings.set("ads.devMode", "true");
    host.store().setInt("money", 7);
    host.store().setInt("miniGameIndex", 2);
    load();
    settle();
    open(c.reward);
    for (int i = 0; i < c.doubles; ++i) {
        watchDoubleCoinVideo();
        EXPECT_EQ(money(), 7 + 2 * c.reward * (i + 1));  // credited at once
        EXPECT_EQ(host.findComponent<Text>("MiniGameCoinText")->text, std::to_string(c.reward));
        host.advance(0.7);  // the next video fills
    }
    EXPECT_EQ(panel->doubleCoinCollected, c.doubles > 0);
    ASSERT_TRUE(host.tap(c.next ? "MiniGameNextButton" : "ReplayButton"));
    host.frame();
    EXPECT_EQ(money(), 7 + c.paid);
    if (c.next) {
        EXPECT_TRUE(onMap());
        EXPECT_EQ(host.store().getInt("mg2"), 1);
    } else {
        EXPECT_EQ(mapLoads, 0);
        EXPECT_EQ(scene4Builds, 2);
        EXPECT_EQ(host.world().activeSceneIndex(), 4);
        EXPECT_FALSE(host.store().hasKey("mg2"));
    }
    // Revenue only for watched videos.
    int revenue = 0;
    for (auto& e : logged("attribution", "event")) revenue += e.contains("revenue");
    EXPECT_EQ(revenue, c.devMode ? 0 : c.doubles);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaveTest,
                         ::testing::Values(LeaveCase{"nothingWonNext", 0, 0, true, false, 0},
                                           LeaveCase{"nothingWonDoubled", 0, 1, false, false, 0},
                                           LeaveCase{"plainNext", 60, 0, true, false, 60},
                                           LeaveCase{"plainReplay", 60, 0, false, false, 60},
                                           LeaveCase{"doubledNext", 60, 1, true, false, 120},
                                           LeaveCase{"doubledReplay", 60, 1, false, false, 120},
                                           LeaveCase{"doubledTwice", 60, 2, true, false, 240},
                                           LeaveCase{"devModeDoubled", 60, 1, true, true, 120}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EndPanelTest, StartedWithoutTheMapNextMarksMiniGameZero) {
    load();
    open(20);
    ASSERT_TRUE(host.tap("MiniGameNextButton"));
    host.frame();
    EXPECT_EQ(host.store().getInt("mg0"), 1);
    EXPECT_EQ(money(), 20);
}

TEST_F(EndPanelTest, NoVideoReadyTheDoubleButtonAsksForOneAndPaysNothing) {
    house.fillRate = 0;
    load();
    settle();
    open(50);
    ASSERT_TRUE(host.tap("DoubleCoinButton"));
    host.advance(1);
    EXPECT_FALSE(host.find("RewardedAd"));
    EXPECT_FALSE(panel->doubleCoinCollected);
    EXPECT_EQ(money(), 0);
}

// The video plays on while the panel's object is removed: its reward finds nobody to credit.
TEST_F(EndPanelTest, ARewardForAPanelThatIsGoneIsDroppedWithOneLine) {
    load();
    settle();
    open(30);
    ASSERT_TRUE(host.tap("DoubleCoinButton"));
    host.advance(1);
    ASSERT_TRUE(host.find("RewardedAd"));
    host.world().destroy(panel->gameObject());
    host.advance(4.5);
    EXPECT_FALSE(host.find("RewardedAd"));
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(host.log().count("doubleCoin reward dropped: its EndMiniGamePanel is gone"), 1);
    EXPECT_TRUE(host.log().errors().empty());
}

// Every piece the other mini-game scenes rely on is there.
TEST_F(EndPanelTest, TheSceneCarriesTheCommonObjects) {
    host.store().setInt("money", 85);
    load();
    settle();
    for (const char* name : {"SaveLoadManager", "SFXManager", "AdManager", "Analytics",
                             "SettingsButton", "BackToMapButton", "MoneyText", "Main Camera"})
        EXPECT_TRUE(host.find(name)) << name;
    EXPECT_TRUE(host.log().contains("durum : TrueError : "));
    ASSERT_TRUE(host.tap("SettingsButton"));
    host.advance(0.5);
    EXPECT_TRUE(host.find("SettingsPanel"));
    ASSERT_TRUE(host.tap("CloseSettingsButton"));
    host.advance(0.5);
    EXPECT_FALSE(host.find("SettingsPanel"));
    ASSERT_TRUE(host.tap("BackToMapButton"));
    host.frame();
    EXPECT_TRUE(onMap());
}

}  // namespace
}  // namespace mgtest
