// Sixth-sense II and its fortune cookie in the scene the game builds (scenes 6's builder, loaded
// into the test bed's slot 4): the deal and its badge, the shaking, the marker on the last pick,
// a miss straight to the end panel with 0 and "Fail!", and a hit through the cookie's three taps
// to the end panel with 100 coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/minigame_scene.h"
#include "minigames/sixth_sense/Cookie.h"
#include "minigames/sixth_sense/SixthSenseClickII.h"
#include "minigames/sixth_sense/SixthSenseII.h"
#include "scenes/SixthSenseScenes.h"

namespace mgtest {
namespace {

class SixthSenseIITest : public MiniGameSceneTest {
  protected:
    Ref<SixthSenseII> game;
    double loadedAt = 0;

    void SetUp() override {
        MiniGameSceneTest::SetUp();
        buildScene4 = [](World& w) { scenes::buildSixthSenseIIScene(w); };
    }

    void started() {
        game = host.world().findObjectOfType<SixthSenseII>();
        ASSERT_TRUE(game);
        loadedAt = host.world().time() - 1.0 / TestHost::kFrameRate;
    }
    void start() {
        load();
        started();
    }
    // Loads the scene again with other seeds until `m` cards are dealt.
    void startWithCards(int m) {
        start();
        for (uint64_t seed = 1; game->m != m; ++seed) {
            ASSERT_LT(seed, 200u);
            host.world().random().seed(seed);
            host.world().loadScene(4);
            host.frame();
            host.frame();
            started();
        }
    }
    void at(double t) { host.advance(loadedAt + t - host.world().time()); }

    // The card the game will draw, read from a copy of the engine's generator once the shaking
    // (the only other draws) is over.
    int nextDraw() {
        Random copy = host.world().random();
        return copy.range(0, game->m);
    }
    GameObject& card(int i) { return game->circlesArray[static_cast<size_t>(i)]->gameObject(); }
    bool marked(int i) { return card(i).child(1)->activeSelf(); }
    bool endPanelOpen() { return host.find("EndMiniGamePanel") != nullptr; }
    EndMiniGamePanel& endPanel() { return *host.world().findObjectOfType<EndMiniGamePanel>(); }
    std::string text(const char* name) { return host.findComponent<Text>(name)->text; }
    void tapCard(int i) { ASSERT_TRUE(host.tap("Card" + std::to_string(i + 1))); }
};

TEST_F(SixthSenseIITest, TheDealShowsTheFirstMCardsWithTheBadgeForM) {
    for (int m : {2, 5}) {
        SCOPED_TRACE(m);
        startWithCards(m);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(host.find("Card" + std::to_string(i + 1)) != nullptr, i < m) << i;
        EXPECT_EQ(host.findComponent<Image>("DifficultyBadge")->sprite,
                  "badge_" + std::to_string(m));
    }
    EXPECT_EQ(text("MoneyText"), "0");
}

TEST_F(SixthSenseIITest, CardsShakeDuringTheInstructionsOnly) {
    start();
    EXPECT_TRUE(game->isInvoking("Shake"));
    at(0.4);
    EXPECT_NE(card(0).localScale.x, 0.7f);  // the first shake, from 0.1 s
    at(1.5);
    EXPECT_FLOAT_EQ(card(0).localScale.x, 0.7f);
    at(3.3);  // the instructions have gone and taken the repeating shake with them
    EXPECT_FALSE(game->isInvoking("Shake"));
    EXPECT_FLOAT_EQ(host.findComponent<FadeGroup>("TutorialPanel")->alpha, 0);
    at(4.3);
    EXPECT_FLOAT_EQ(card(0).localScale.x, 0.7f);
}

TEST_F(SixthSenseIITest, NoTapIsAMissAndTheEndPanelOpensTwoSecondsLaterWithZeroAndFail) {
    start();
    at(3.5);
    const int x = nextDraw();
    at(10.1);
    EXPECT_TRUE(host.log().contains(std::to_string(x)));
    EXPECT_EQ(endPanel().collectedMoney, 0);
    EXPECT_TRUE(card(x).child(0)->activeSelf());  // the winner shows its object at once
    at(11.9);
    EXPECT_FALSE(endPanelOpen());
    at(12.2);
    EXPECT_FLOAT_EQ(card(x).localPosition.y, -400);
    ASSERT_TRUE(endPanelOpen());
    EXPECT_EQ(text("MiniGameCoinText"), "0");
    EXPECT_EQ(text("EndMiniGamePanel/Header/TitleText"), "Fail!");
    EXPECT_FALSE(host.find("Cookie"));  // the result panel is there, without the cookie
    EXPECT_TRUE(host.find("ResultPanel"));
    EXPECT_EQ(text("ResultText"), "");
    for (const char* gone : {"SixthSenseTimer", "ChooseText", "HintText", "DifficultyBadge"})
        EXPECT_FALSE(host.find(gone)) << gone;
}

TEST_F(SixthSenseIITest, OnlyTheLastPickShowsTheMarkerAndCounts) {
    startWithCards(5);
    at(3.5);
    const int x = nextDraw();
    const int other = (x + 1) % 5;
    tapCard(x);
    EXPECT_TRUE(marked(x));
    tapCard(other);
    EXPECT_TRUE(marked(other));
    EXPECT_FALSE(marked(x));
    at(12.2);
    EXPECT_TRUE(endPanelOpen());  // a miss: the pick was the other card
    EXPECT_FALSE(host.find("Cookie"));
}

TEST_F(SixthSenseIITest, TapsAfterTheResultMoveThePickAndMarkerButNotTheResult) {
    startWithCards(3);
    at(3.5);
    const int x = nextDraw();
    tapCard((x + 1) % 3);
    at(10.5);  // drawn: a miss; the cards can still be tapped during the reveal
    tapCard(x);
    EXPECT_EQ(game->sixthSenseClickII.get(), card(x).getComponent<SixthSenseClickII>());
    EXPECT_TRUE(marked(x));
    at(12.2);
    EXPECT_TRUE(endPanelOpen());
    EXPECT_EQ(text("MiniGameCoinText"), "0");
    EXPECT_FALSE(host.find("Cookie"));
}

TEST_F(SixthSenseIITest, AHitOffersTheCookieWhoseThirdTapOpensTheEndPanelWithAHundredCoins) {
    start();
    at(3.5);
    const int x = nextDraw();
    tapCard(x);
    at(10.1);
    EXPECT_EQ(endPanel().collectedMoney, 100);  // set at the draw, before anything opens
    EXPECT_FALSE(marked(x));
    at(12.1);
    ASSERT_TRUE(host.find("Cookie"));
    EXPECT_TRUE(host.find("Confetti"));
    EXPECT_EQ(text("ResultText"), "");
    at(30);  // only the cookie opens the end panel
    EXPECT_FALSE(endPanelOpen());

    Image& look = *host.findComponent<Image>("Cookie");
    auto& fortune = *host.findComponent<FadeGroup>("Fortune");
    ASSERT_TRUE(host.tap("Cookie"));
    EXPECT_EQ(look.sprite, "cookie_cracked");
    EXPECT_FALSE(host.find("Confetti"));  // the first tap already takes the confetti away
    ASSERT_TRUE(host.tap("Cookie"));
    EXPECT_EQ(look.sprite, "cookie_more_cracked");
    EXPECT_FLOAT_EQ(fortune.alpha, 0);
    ASSERT_TRUE(host.tap("Cookie"));
    const double broke = host.world().time();
    const std::string message = text("FortuneText");
    const auto& all = host.findComponent<Cookie>("Cookie")->cookiesMessage;
    EXPECT_GE(all.size(), 50u);
    EXPECT_NE(std::find(all.begin(), all.end(), message), all.end()) << message;
    EXPECT_EQ(look.sprite, "cookie_more_cracked");

    ASSERT_TRUE(host.tap("Cookie"));  // a fourth tap reaches nothing
    EXPECT_EQ(host.findComponent<Cookie>("Cookie")->C, 2);
    EXPECT_EQ(text("FortuneText"), message);

    host.advance(broke + 2.4 - host.world().time());
    EXPECT_LT(fortune.alpha, 1);
    host.advance(broke + 2.55 - host.world().time());
    EXPECT_FLOAT_EQ(fortune.alpha, 1);
    host.advance(broke + 4.9 - host.world().time());
    EXPECT_FALSE(endPanelOpen());
    host.advance(broke + 5.05 - host.world().time());
    ASSERT_TRUE(endPanelOpen());
    EXPECT_EQ(text("MiniGameCoinText"), "100");
    EXPECT_EQ(logged("analytics", "progression").size(), 1u);  // opened once
    host.advance(4.3);
    ASSERT_TRUE(host.tap("MiniGameNextButton"));
    host.frame();
    EXPECT_EQ(money(), 100);
    EXPECT_TRUE(onMap());
}

}  // namespace
}  // namespace mgtest
