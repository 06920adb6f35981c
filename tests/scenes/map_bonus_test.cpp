// The map's bonus offer as the game builds it: the question bubble stays clear of the path at
// every scroll position, opens its pop-up, which closes again or starts the bonus round, and
// keeps the map underneath from taking taps while it is open.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "scenes/SceneList.h"

using namespace wyr;

namespace {

class MapBonusTest : public ::testing::Test {
  protected:
    TestHost host;

    void SetUp() override {
        host.world().setScenes(scenes::sceneList());
        host.world().loadSceneNow(3);
        host.advance(2.5);  // the map has scrolled and given its buttons their looks
    }
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }
    bool popUpShown() { return host.find("MapBonusPopUp") != nullptr; }
};

TEST_F(MapBonusTest, TheBubbleStaysInTheMarginBesideEveryStopOfThePath) {
    GameObject* bubble = host.find("MapBonusButton");
    ASSERT_TRUE(bubble);
    // The content scrolls vertically under the fixed bubble, so the two must never share a
    // column; the bubble may pulse up to 10 % larger.
    const float bubbleLeft = bubble->anchoredPosition().x - bubble->size.x * 0.55f;
    const float bubbleRight = bubble->anchoredPosition().x + bubble->size.x * 0.55f;
    EXPECT_GE(bubbleLeft, -kCanvasWidth / 2);
    GameObject* content = host.find("ScrollContent");
    ASSERT_TRUE(content);
    int stops = 0;
    for (int i = 0; i < content->childCount(); ++i) {
        GameObject& stop = *content->child(i);
        const std::string& n = stop.name();
        if (!n.starts_with("Level") && !n.starts_with("MiniGame")) continue;
        ++stops;
        const float left = stop.anchoredPosition().x - stop.size.x / 2;
        const float right = stop.anchoredPosition().x + stop.size.x / 2;
        EXPECT_TRUE(right < bubbleLeft || left > bubbleRight)
            << n << " at x " << left << ".." << right;
    }
    EXPECT_GT(stops, 0);
}

TEST_F(MapBonusTest, TheBubbleOpensThePopUpWhichClosesOrStartsTheBonusRound) {
    EXPECT_FALSE(popUpShown());
    ASSERT_TRUE(host.tap("MapBonusButton"));
    EXPECT_TRUE(popUpShown());
    ASSERT_TRUE(host.tap("MapBonusExitButton"));
    EXPECT_FALSE(popUpShown());
    EXPECT_EQ(host.world().activeSceneIndex(), 3);

    ASSERT_TRUE(host.tap("MapBonusButton"));
    // Level 1 is current, but the open pop-up takes the tap.
    host.tap(host.centerOf("Level1"));
    EXPECT_EQ(host.world().activeSceneIndex(), 3);
    ASSERT_TRUE(host.tap("MapBonusPlayButton"));
    host.frame();
    EXPECT_EQ(host.world().activeSceneIndex(), 7);
}

}  // namespace
