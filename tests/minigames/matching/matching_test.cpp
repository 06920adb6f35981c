// The matching game in scene 4 as built by buildMatchingScene, with a catalogue chosen by the
// test: set-up, judging pairs by dragging the finger from circle to circle, the forcing step, the
// countdown, the end sequence into the end panel, and the content the Part leaves unsupported.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/matching/DrawMatchLine.h"
#include "minigames/matching/MGMatchManager.h"
#include "minigames/matching/MatchCircle.h"
#include "minigames/minigame_scene.h"
#include "scenes/MatchingScene.h"

namespace mgtest {
namespace {

std::vector<QuestionMatchSO> catalogue(int famous, int others = 3) {
    std::vector<QuestionMatchSO> out;
    for (int t = 0; t < kQuestionMatchTitleTypes; ++t) {
        int n = t == 0 ? famous : others;
        for (int k = 1; k <= n; ++k)
            out.push_back({static_cast<QuestionMatchTitleType>(t), 100 * t + k,
                           "S" + std::to_string(t) + "-" + std::to_string(k),
                           "E" + std::to_string(t) + "-" + std::to_string(k)});
    }
    return out;
}

class MatchingTest : public MiniGameSceneTest {
  protected:
    std::optional<std::vector<QuestionMatchSO>> pairs;
    std::optional<int> slotsPerSide;
    float seconds = 60;
    Ref<MGMatchManager> game;

    void SetUp() override {
        MiniGameSceneTest::SetUp();
        buildScene4 = [this](World& w) {
            scenes::buildMatchingScene(w);
            game = w.findObjectOfType<MGMatchManager>();
            if (pairs) game->questions = *pairs;
            if (slotsPerSide) {
                game->startCirclePointList.resize(static_cast<size_t>(*slotsPerSide));
                game->endCirclePointList.resize(static_cast<size_t>(*slotsPerSide));
            }
            game->timerC = seconds;
        };
    }

    // Loads with the given seed and lets the circles reach their slots.
    void start(uint64_t seed = 1) {
        host.world().random().seed(seed);
        if (!events)
            load();
        else {
            host.world().loadSceneNow(4);
            host.frame();
        }
        host.advance(0.3);
    }

    static int number(const ObjectHandle& h) {
        const std::string& n = h->name();
        return std::stoi(n.substr(n.find_first_of("0123456789")));
    }
    MatchCircle& circle(const ObjectHandle& h) { return *h->getComponent<MatchCircle>(); }

    // A pair K whose both circles are on their slots, or 0.
    int pairOnScreen() {
        for (const ObjectHandle& s : game->circleStartOnSceneList)
            for (const ObjectHandle& e : game->circleEndOnSceneList)
                if (number(s) == number(e)) return number(s);
        return 0;
    }
    // A start and an end circle on screen that do not match: {start K, end K}.
    std::pair<int, int> wrongPairOnScreen() {
        for (const ObjectHandle& s : game->circleStartOnSceneList)
            for (const ObjectHandle& e : game->circleEndOnSceneList)
                if (number(s) != number(e)) return {number(s), number(e)};
        return {0, 0};
    }
    void connect(int start, int end, double seconds = 0.25) {
        host.drag(host.centerOf("StartCircle" + std::to_string(start)),
                  host.centerOf("EndCircle" + std::to_string(end)), seconds);
    }
    std::string text(const char* name) { return host.findComponent<Text>(name)->text; }
    std::string leftText() { return game->leftText->text; }
};

struct SetUpCase {
    int records;
    int played;
};
void PrintTo(const SetUpCase& c, std::ostream* os) {
    *os << c.records << " records";
}

class SetUpTest : public MatchingTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(SetUpTest, PlaysUpTo25PairsWithOneMatchOnScreenAndTheHintOnTheFirstStartCircle) {
    const SetUpCase& c = GetParam();
    // Every category the same size: after the first game the key is there and one is drawn.
    pairs = catalogue(c.records, c.records);
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        start(seed);
        if (seed == 1) {
            EXPECT_EQ(game->selectedTitle, QuestionMatchTitleType::FamousCouples);
        }
        const int t = static_cast<int>(game->selectedTitle);
        EXPECT_EQ(static_cast<int>(game->circleStartList.size()), c.played);
        EXPECT_EQ(leftText(), std::to_string(c.played) + " left");
        EXPECT_EQ(game->circleStartOnSceneList.size(), 2u);
        EXPECT_EQ(game->circleEndOnSceneList.size(), 2u);
        EXPECT_NE(pairOnScreen(), 0);
        // The k-th start and end circles carry one record of the category.
        for (int k = 1; k <= c.played; ++k) {
            const std::string n = std::to_string(k);
            auto* s = host.world().findObject("StartCircle" + n)->getComponent<MatchCircle>();
            auto* e = host.world().findObject("EndCircle" + n)->getComponent<MatchCircle>();
            EXPECT_EQ(s->circleNo, e->circleNo);
            const int no = s->circleNo - 100 * t;
            EXPECT_GT(no, 0);
            EXPECT_LE(no, c.records);
            const std::string record = std::to_string(t) + "-" + std::to_string(no);
            EXPECT_EQ(s->circleText->text, "S" + record);
            EXPECT_EQ(e->circleText->text, "E" + record);
        }
        ObjectHandle first = game->circleStartOnSceneList.front();
        EXPECT_TRUE(host.find("MatchHint"));
        const Vec3 hint = host.find("MatchHint")->localPosition;
        const Vec3 slot = circle(first).point->localPosition;
        EXPECT_EQ(hint, slot);
        EXPECT_NEAR(first->position().x, circle(first).point->position().x, 1e-4);  // arrived
        EXPECT_NEAR(first->position().y, circle(first).point->position().y, 1e-4);
    }
    EXPECT_EQ(host.store().getInt("miniGameEnum"), 0);  // written when absent
    EXPECT_TRUE(host.log().errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Catalogues, SetUpTest,
                         ::testing::Values(SetUpCase{30, 25}, SetUpCase{8, 8}, SetUpCase{2, 2}));

TEST_F(MatchingTest, AStartFromTheMapDrawsTheCategory) {
    host.store().setInt("miniGameEnum", 3);
    pairs = catalogue(5, 5);
    std::set<QuestionMatchTitleType> seen;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        start(seed);
        seen.insert(game->selectedTitle);
        int t = static_cast<int>(game->selectedTitle);
        EXPECT_EQ(circle(game->circleStartList.front()).circleNo / 100, t);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(host.store().getInt("miniGameEnum"), 3);
}

TEST_F(MatchingTest, ACorrectPairScoresAWrongOneOnlyFlashesFail) {
    pairs = catalogue(30);
    start();
    auto [s, e] = wrongPairOnScreen();
    ASSERT_NE(s, 0);
    connect(s, e);
    EXPECT_TRUE(host.log().contains("not matched!!!"));
    EXPECT_EQ(game->MatchCount(), 0);
    EXPECT_EQ(leftText(), "25 left");
    auto& start = *host.find("StartCircle" + std::to_string(s))->getComponent<MatchCircle>();
    auto& end = *host.find("EndCircle" + std::to_string(e))->getComponent<MatchCircle>();
    for (MatchCircle* c : {&start, &end}) {
        EXPECT_EQ(c->circleImage->sprite, "match_circle_fail");
        EXPECT_EQ(c->circleText->color, game->failColor);
    }
    EXPECT_FALSE(game->startCircle);
    EXPECT_FALSE(game->endCircle);
    host.advance(0.55);
    for (MatchCircle* c : {&start, &end}) {
        EXPECT_EQ(c->circleImage->sprite, "match_circle");
        EXPECT_EQ(c->circleText->color, (Color{0, 0, 0, 1}));
        EXPECT_TRUE(c->gameObject().activeInHierarchy());
    }

    int k = pairOnScreen();
    ASSERT_NE(k, 0);
    connect(k, k);
    EXPECT_TRUE(host.log().contains("matched!!!"));
    EXPECT_EQ(game->MatchCount(), 1);
    EXPECT_EQ(leftText(), "24 left");
    auto& matched = *host.find("StartCircle" + std::to_string(k))->getComponent<MatchCircle>();
    EXPECT_TRUE(matched.matched);
    EXPECT_EQ(matched.circleImage->sprite, "match_circle_success");
    host.advance(0.3);
    EXPECT_TRUE(host.find("MatchShine"));
    host.advance(0.3);
    EXPECT_FALSE(host.find("StartCircle" + std::to_string(k)));
    EXPECT_FALSE(host.find("EndCircle" + std::to_string(k)));
    EXPECT_FALSE(host.find("MatchShine"));
    EXPECT_NE(pairOnScreen(), 0);  // brought in, or forced
}

TEST_F(MatchingTest, MatchingEveryPairEndsTheGameBeforeTheCountdownAndPays20APair) {
    pairs = catalogue(3);
    host.store().setInt("money", 5);
    start();
    for (int i = 0; i < 3; ++i) {
        int k = pairOnScreen();
        ASSERT_NE(k, 0) << "match " << i;
        connect(k, k);
        host.advance(0.3);
    }
    EXPECT_TRUE(game->Ended());
    EXPECT_TRUE(host.log().contains("game ended!!!"));
    EXPECT_NE(text("TimerText"), "0");
    std::string shown = text("TimerText");
    host.advance(0.4);
    EXPECT_EQ(text("TimerText"), shown);  // the countdown stopped
    EXPECT_TRUE(host.find("MatchBanner"));
    EXPECT_EQ(text("MatchBanner/Label"), "3 Match");
    EXPECT_FALSE(host.find("EndMiniGamePanel"));
    host.advance(1.7);
    EXPECT_FALSE(host.find("MatchBanner"));
    ASSERT_TRUE(host.find("EndMiniGamePanel"));
    EXPECT_EQ(text("MiniGameCoinText"), "60");
    host.advance(4.2);
    ASSERT_TRUE(host.tap("MiniGameNextButton"));
    host.frame();
    EXPECT_TRUE(onMap());
    EXPECT_EQ(money(), 65);
    EXPECT_EQ(host.store().getInt("mg0"), 1);
}

class TimeUpTest : public MatchingTest, public ::testing::WithParamInterface<int> {};

TEST_P(TimeUpTest, TheCountdownEndsTheGameWithWhatWasMatched) {
    const int matches = GetParam();
    pairs = catalogue(30);
    seconds = 3;
    start();
    for (int i = 0; i < matches; ++i) {
        connect(pairOnScreen(), pairOnScreen());
        host.advance(0.3);
    }
    EXPECT_FALSE(game->Ended());
    host.advance(3.2 - host.world().time());
    EXPECT_TRUE(game->Ended());
    EXPECT_EQ(text("TimerText"), "0");
    EXPECT_FALSE(host.find("MatchLine"));
    for (int k = 1; k <= 25; ++k) {  // the unmatched circles went at once
        EXPECT_FALSE(host.find("StartCircle" + std::to_string(k))) << k;
        EXPECT_FALSE(host.find("EndCircle" + std::to_string(k))) << k;
    }
    host.advance(0.7);
    EXPECT_EQ(text("MatchBanner/Label"), std::to_string(matches) + " Match");
    host.advance(1.7);
    ASSERT_TRUE(host.find("EndMiniGamePanel"));
    EXPECT_EQ(host.world().findObjectOfType<EndMiniGamePanel>()->collectedMoney, 20 * matches);
    EXPECT_EQ(text("MiniGameCoinText"), std::to_string(20 * matches));
}

INSTANTIATE_TEST_SUITE_P(Matches, TimeUpTest, ::testing::Values(0, 2));

TEST_F(MatchingTest, TwoQuickMatchesEachRemoveTheirOwnPair) {
    pairs = catalogue(30);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        start(seed);
        int a = pairOnScreen();
        connect(a, a, 0.05);
        // The second pair must already be on screen: look for one other than a.
        int b = 0;
        for (const ObjectHandle& s : game->circleStartOnSceneList)
            for (const ObjectHandle& e : game->circleEndOnSceneList)
                if (number(s) == number(e) && number(s) != a) b = number(s);
        if (b == 0) continue;
        const double matchedA = host.world().time();  // judged in the release frame
        host.advance(0.1);
        connect(b, b, 0.05);
        const double matchedB = host.world().time();
        ASSERT_LT(matchedB - matchedA, 0.5);
        host.advance(matchedA + 0.52 - host.world().time());
        EXPECT_FALSE(host.find("StartCircle" + std::to_string(a)));
        EXPECT_FALSE(host.find("EndCircle" + std::to_string(a)));
        EXPECT_TRUE(host.find("StartCircle" + std::to_string(b)));
        EXPECT_TRUE(host.find("EndCircle" + std::to_string(b)));
        host.advance(matchedB + 0.52 - host.world().time());
        EXPECT_FALSE(host.find("StartCircle" + std::to_string(b)));
        EXPECT_FALSE(host.find("EndCircle" + std::to_string(b)));
        EXPECT_EQ(game->MatchCount(), 2);
        return;
    }
    FAIL() << "no seed put two pairs on screen";
}

// Whole games of 25 pairs played by what is in view: after every match, once the circles brought
// or forced in have arrived, each stands on a slot of its own and a pair is there to match, until
// none is left. When no end slot is free the forcing step takes a taken one: the circle standing
// there goes back to wait instead of hiding the partner brought onto it.
TEST_F(MatchingTest, AfterEveryMatchAPairIsInViewUntilTheLast) {
    pairs = catalogue(30, 30);  // every category: after the first game one is drawn
    seconds = 1000;
    int forced = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        start(seed);
        for (int matched = 0; matched < 25; ++matched) {
            SCOPED_TRACE(std::to_string(matched) + " matched");
            std::set<GameObject*> taken;
            for (const auto* list : {&game->circleStartOnSceneList, &game->circleEndOnSceneList})
                for (const ObjectHandle& h : *list)
                    EXPECT_TRUE(taken.insert(circle(h).point.get()).second)
                        << h->name() << " stands on another circle's slot";
            for (const ObjectHandle& h : game->circleEndMockList)  // waiting ones out of view
                EXPECT_GT(std::abs(host.centerOf(h->name()).x), kCanvasWidth / 2) << h->name();
            const int k = pairOnScreen();
            ASSERT_NE(k, 0);
            connect(k, k, 0.05);
            ASSERT_EQ(game->MatchCount(), matched + 1);  // the finger reached both circles
            host.advance(0.3);
        }
        EXPECT_TRUE(game->Ended());
        const int f = host.log().count("no matching pair on screen: bringing one");
        EXPECT_EQ(static_cast<int>(host.log().errors().size()), f);  // nothing else went wrong
        forced += f;
        host.log().clear();
    }
    EXPECT_GT(forced, 0);  // the forcing step had to bring partners in these games
}

// Every start circle already out and start slots free: the forcing step searches the waiting
// start circles, finds none and brings nothing.
TEST_F(MatchingTest, ForcingWithNoStartCircleWaitingBringsNothing) {
    pairs = catalogue(2);
    start();
    ASSERT_TRUE(game->circleStartMockList.empty());
    ASSERT_FALSE(game->startCirclePointMockList.empty());
    const auto starts = game->circleStartOnSceneList;
    const auto ends = game->circleEndOnSceneList;
    game->thereIsMatch = false;
    game->ForceToMatch();
    EXPECT_TRUE(game->thereIsMatch);
    EXPECT_EQ(game->circleStartOnSceneList, starts);
    EXPECT_EQ(game->circleEndOnSceneList, ends);
    EXPECT_EQ(host.log().errors().size(), 1u);
}

// Three pairs: after the first match more end circles may be asked for than are waiting.
TEST_F(MatchingTest, BringingEndCirclesStopsWhenNoneIsWaiting) {
    pairs = catalogue(3);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        start(seed);
        int k = pairOnScreen();
        connect(k, k);
        host.advance(0.3);
        EXPECT_TRUE(game->circleStartMockList.empty());
        EXPECT_TRUE(game->circleEndMockList.empty());
        EXPECT_EQ(game->circleEndOnSceneList.size(), 2u);
        EXPECT_NE(pairOnScreen(), 0);
    }
    EXPECT_TRUE(host.log().errors().empty());
}

struct SmallCase {
    const char* name;
    int pairs;
    int slots;
    int playable;  // pairs a player can match
};
void PrintTo(const SmallCase& c, std::ostream* os) {
    *os << c.name;
}
class SmallContentTest : public MatchingTest, public ::testing::WithParamInterface<SmallCase> {};

// Content the checker refuses never crashes the game: it plays what it can and ends cleanly.
TEST_P(SmallContentTest, EndsCleanlyWithWhatWasMatched) {
    const SmallCase& c = GetParam();
    pairs = catalogue(c.pairs);
    slotsPerSide = c.slots;
    seconds = 8;
    start();
    if (c.playable == 0) {  // nothing to match: over at once
        EXPECT_TRUE(game->Ended());
        EXPECT_NE(text("TimerText"), "0");
    }
    for (int i = 0; i < c.playable; ++i) {
        int k = pairOnScreen();
        ASSERT_NE(k, 0);
        connect(k, k);
        host.advance(0.6);
    }
    host.advance(c.playable == 0 ? 2.3 : 9);
    EXPECT_TRUE(game->Ended());
    ASSERT_TRUE(host.find("EndMiniGamePanel"));
    EXPECT_EQ(text("MiniGameCoinText"), std::to_string(20 * c.playable));
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallContentTest,
                         ::testing::Values(SmallCase{"noPairs", 0, 5, 0},
                                           SmallCase{"onePair", 1, 5, 1},
                                           SmallCase{"oneSlotEachSide", 6, 1, 6},
                                           SmallCase{"noSlots", 4, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// Part of the finger's path: no start chosen, leaving an end circle, releasing on nothing.
TEST_F(MatchingTest, OnlyAReleaseOverAnEndCircleAfterAStartPressIsJudged) {
    pairs = catalogue(30);
    start();
    auto onScreenEnd = game->circleEndOnSceneList.front();
    auto onScreenStart = game->circleStartOnSceneList.front();
    const Vec2 endAt = host.centerOf(onScreenEnd->name());
    const Vec2 startAt = host.centerOf(onScreenStart->name());

    // An end circle pressed first: the hint goes, no line, nothing chosen.
    host.press(endAt);
    EXPECT_FALSE(host.find("MatchHint"));
    EXPECT_TRUE(game->minigameStarted);
    EXPECT_FALSE(host.find("MatchLine")->getComponent<DrawMatchLine>()->drawable);
    host.move(startAt);
    host.release();
    EXPECT_FALSE(game->startCircle);
    EXPECT_FALSE(game->endCircle);

    // Over an end circle and off it again: nothing is judged.
    host.press(startAt);
    EXPECT_EQ(game->startCircle, onScreenStart);
    host.move(endAt);
    EXPECT_EQ(game->endCircle, onScreenEnd);
    host.advance(0.15);
    EXPECT_FLOAT_EQ(onScreenEnd->localScale.x, 1.2f);  // grown while the finger is on it
    host.move({0, -1100});
    EXPECT_FALSE(game->endCircle);
    host.release();
    host.advance(0.2);
    EXPECT_FLOAT_EQ(onScreenEnd->localScale.x, 1.f);
    EXPECT_FLOAT_EQ(onScreenStart->localScale.x, 1.f);
    EXPECT_FALSE(game->startCircle);
    EXPECT_FALSE(host.log().containsPrefix("not matched"));
    EXPECT_FALSE(host.log().containsPrefix("matched"));
}

// The line runs from the press to the finger at depth 90 while a start circle is held.
TEST_F(MatchingTest, TheLineFollowsTheFingerFromThePress) {
    pairs = catalogue(30);
    start();
    auto* line = host.find("MatchLine")->getComponent<Line>();
    EXPECT_FLOAT_EQ(line->width, 3);
    ASSERT_EQ(line->points.size(), 2u);
    const Vec2 from = host.centerOf(game->circleStartOnSceneList.front()->name());
    host.press(from);
    host.move({0, 0});
    const Camera* cam = Camera::main();
    Vec3 a =
        cam->screenToWorldPoint(Vec3{from.x + kCanvasWidth / 2, from.y + kCanvasHeight / 2, 100});
    EXPECT_FLOAT_EQ(line->points[0].x, a.x);
    EXPECT_FLOAT_EQ(line->points[0].y, a.y);
    EXPECT_FLOAT_EQ(line->points[0].z, 90);
    EXPECT_NEAR(line->points[1].x, 0, 1e-4);
    EXPECT_NEAR(line->points[1].y, 0, 1e-4);
    // Drawn through the camera, the line starts where the finger pressed.
    Vec2 onCanvas = cam->worldToCanvasAt(90).apply(line->points[0].xy());
    EXPECT_NEAR(onCanvas.x, from.x, 0.01);
    EXPECT_NEAR(onCanvas.y, from.y, 0.01);
    host.release();
    EXPECT_EQ(line->points[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(line->points[1], (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace mgtest
