/*
 * Checks the statistics display that follows an answer: the percentages counting up or down from
 * 50, the coins for the chosen side, and the places of the fill, marker and labels. Tests load a
 * question, set the left share, activate the display and start its sequence, then compare values
 * at chosen times. The right share is the remainder to 100.
 */
#include <gtest/gtest.h>

#include "core/ExtensionMethods.h"
#include "question_scene.h"

using namespace wyr;
using qtest::QuestionScene;

namespace {

struct Shares {
    const char* name;
    bool fromStore;  // the store's share, else the display's own (fake source)
    int left;
    SideType side;
    float markerEnd;  // x of the marker at the end
    float markerY;
};

class StatisticsTest : public QuestionScene, public ::testing::WithParamInterface<Shares> {};

TEST_P(StatisticsTest, CountsFromFiftyAndAwardsTheChosenShare) {
    const Shares& p = GetParam();
    load(4, 1, 200);
    if (p.fromStore) {
        // Set after load, because building the scene puts the source back to fake.
        s.store->statisticSource = StatisticType::fromVeskoDB;
        s.store->leftPercentage = p.left;
    } else {
        s.stats->leftPercentage = p.left;
    }
    s.statistics->setActive(true);
    showStatistic(p.side);

    const int right = 100 - p.left;
    const bool leftChosen = p.side == SideType::Left;
    // The coins come one second after the display starts, whatever the counting is doing.
    const int reward = leftChosen ? p.left : right;
    host.advance(0.95);
    EXPECT_EQ(stored("money"), 200);
    host.advance(0.1);
    EXPECT_EQ(stored("money"), 200 + reward);

    host.advance(1.0);
    EXPECT_EQ(s.leftPercent->text, std::to_string(p.left) + "%");
    EXPECT_EQ(s.rightPercent->text, std::to_string(right) + "%");
    EXPECT_EQ(s.stats->RightPercentage(), right);
    Slider* own = s.statistics->getComponent<Slider>();
    // The display's own slider covers 30 to 70 and drops the fraction: 73 gives 59.2, stored as
    // 59.
    EXPECT_EQ(own->value(), static_cast<float>(static_cast<int>(30 + 0.4f * p.left)));
    // The fill starts from the chosen side and shows that side's share, so the dividing point is
    // the same whichever side was chosen.
    EXPECT_EQ(s.fill->fillOrigin, leftChosen ? 0 : 1);
    EXPECT_FLOAT_EQ(s.fill->fillAmount,
                    ExtensionMethods::Remap(static_cast<float>(leftChosen ? p.left : right), 0, 100,
                                            0.3f, 0.7f));
    EXPECT_FLOAT_EQ(s.marker->localPosition.x, p.markerEnd);
    EXPECT_FLOAT_EQ(s.marker->localPosition.y, p.markerY);
    EXPECT_FLOAT_EQ(s.marker->localPosition.z, 3);
    EXPECT_EQ(host.world().nameErrors(), 0);
}

constexpr auto Remap = &ExtensionMethods::Remap;
// The marker follows the left share even when right was chosen. Counting down to 20 uses other
// upper bounds, 307 and -407 instead of 323 and -399.
INSTANTIATE_TEST_SUITE_P(
    Shares, StatisticsTest,
    ::testing::Values(
        Shares{"StoreLeftChosen", true, 73, SideType::Left, Remap(73, 0, 100, 83, 323), -184},
        Shares{"StoreRightChosen", true, 73, SideType::Right, Remap(73, 0, 100, -635, -399), -125},
        Shares{"DownLeftChosen", false, 20, SideType::Left, Remap(20, 0, 100, 83, 307), -184},
        Shares{"DownRightChosen", false, 20, SideType::Right, Remap(20, 0, 100, -635, -407), -125},
        Shares{"FakeEven", false, 50, SideType::Left, Remap(50, 0, 100, 83, 323), -184}),
    [](const auto& info) { return info.param.name; });

TEST_F(QuestionScene, CountingShowsTheWholePartOnTheWay) {
    load(4);
    s.stats->leftPercentage = 73;
    s.statistics->setActive(true);
    showStatistic(SideType::Middle);
    // At 25 per second 73 is reached after 0.92 s; at 0.9 s the labels show the whole parts.
    host.advance(0.9);
    // The count stands at 50 + 0.9 * 25 = 72.5, leaving 27.5 on the right. Both labels drop the
    // fraction, so they add up to 99 here.
    EXPECT_EQ(s.leftPercent->text, "72%");
    EXPECT_EQ(s.rightPercent->text, "27%");
    host.advance(0.05);
    EXPECT_EQ(s.leftPercent->text, "73%");
    EXPECT_EQ(s.rightPercent->text, "27%");
    host.advance(1.5);
    EXPECT_EQ(stored("money"), 0) << "a Middle side earns nothing";
}

struct LabelCase {
    // The right position comes before the left one, which matters when adding rows.
    int origin;
    float fill, right, left;
};

TEST_F(QuestionScene, PercentageLabelsFollowTheSplit) {
    load(4);
    s.statistics->setActive(true);
    for (LabelCase c : {LabelCase{1, 0.25f, 222, -78}, LabelCase{1, 0.75f, 78, -222},
                        LabelCase{0, 0.25f, 78, -222}, LabelCase{0, 0.5f, 150, -150}}) {
        // An origin of 1 fills from the right, so a fill of 0.25 puts the split at 0.75. Both
        // labels shift by 288 * (0.75 - 0.5) = 72 from their places at -150 and 150, which keeps
        // them 300 apart.
        s.fill->fillOrigin = c.origin;
        s.fill->fillAmount = c.fill;
        host.frame();
        EXPECT_FLOAT_EQ(s.rightPercent.object()->localPosition.x, c.right);
        EXPECT_FLOAT_EQ(s.leftPercent.object()->localPosition.x, c.left);
        EXPECT_FLOAT_EQ(s.leftPercent.object()->localPosition.y, 0);
    }
}

}  // namespace
