// The first sixth-sense game: the instructions, the countdown, the pick, the one draw and the
// reveal, on a small scene of its own (circles, labels, panel) so each case can bend the setup.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "minigames/sixth_sense/SixthSense.h"
#include "minigames/sixth_sense/SixthSenseClick.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"

using namespace wyr;

namespace {

// Drives one round at a time on a simulated host. A test calls load(), which builds the scene and
// runs its first frame, then predicts the draw, taps circles, lets the countdown run out and reads
// the result text, the hidden objects and the log. The order matters: load() fills game, circles
// and loadedAt, which the helpers read, and the prediction has to come before the real draw uses
// up that number.
constexpr int kScene = 7;

class SixthSenseTest : public ::testing::Test {
  protected:
    TestHost host;
    Ref<SixthSense> game;
    // Raw pointers into the scene loaded last. The builder clears and refills the list, so a test
    // that loads twice does not mix old circles with new ones.
    std::vector<GameObject*> circles;
    // World time just before the first frame; runOut() measures from here.
    double loadedAt = 0;

    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }

    // circleNos: the CircleNo of each configured circle, in order.
    void load(std::vector<int> circleNos = {0, 1, 2, 3}) {
        // The list is captured by value because the host keeps the builder in its scene list after
        // load() has returned.
        auto build = [this, circleNos](World& w) {
            GameObject& canvas = createCanvas(w, "Canvas", 0);
            auto label = [&](const char* name) -> Text& {
                return w.createObject(name, &canvas).addComponent<Text>();
            };
            Text& timer = label("Timer");
            Text& choose = label("Choose");
            Text& hint = label("Hint");
            GameObject& badge = w.createObject("Badge", &canvas);
            badge.addComponent<Image>();
            GameObject& panel = w.createObject("EndPanel", &canvas);
            w.createObject("ResultText", &panel).addComponent<Text>();
            panel.setActive(false);
            GameObject& tutorial = w.createObject("Tutorial", &canvas);
            // Starts invisible, so an alpha of 1 later in a test can only come from the game
            // fading it in.
            tutorial.addComponent<FadeGroup>().alpha = 0;
            GameObject& confetti = w.createObject("Confetti", &canvas);
            confetti.setActive(false);

            circles.clear();
            std::vector<Ref<SixthSenseClick>> refs;
            for (size_t i = 0; i < circleNos.size(); ++i) {
                GameObject& c = w.createObject("Circle" + std::to_string(i), &canvas);
                // Centres lie 260 apart and circles are 200 wide, which leaves a gap of 60, so a
                // tap lands on one circle. The y of 0 is the base from which the reveal's 100 is
                // measured.
                c.setAnchoredPosition({-400.f + 260.f * static_cast<float>(i), 0});
                c.size = {200, 200};
                c.addComponent<Image>();
                auto& b = c.addComponent<Button>();
                auto& click = c.addComponent<SixthSenseClick>();
                click.CircleNo = circleNos[i];
                b.onClick.bind(&click, "Click");
                // Must stay the first child: revealed() and the reveal checks read it as child(0).
                w.createObject("Hidden", &c).setActive(false);
                circles.push_back(&c);
                refs.push_back(&click);
            }
            // Created last, when the objects it refers to exist. The fields are filled after
            // addComponent but before the frame in load() that runs the start.
            auto& g = w.createObject("SixthSense").addComponent<SixthSense>();
            g.difficulties = {"badge_1", "badge_2", "badge_3"};
            g.timer = &timer;
            g.Choose = &choose;
            g.text = &hint;
            g.difficulty = badge.handle();
            g.EndPanel = panel.handle();
            g.TutorialPanel = tutorial.handle();
            g.confeti = confetti.handle();
            // Same order as circles, so a drawn index means the same circle to the game and to the
            // test.
            g.circlesArray = refs;
            game = &g;
        };
        auto empty = [](World&) {};
        // Eight builders put the real one at index 7, which is kScene. The empty ones before it
        // let Next() load scene 1.
        host.world().setScenes({empty, empty, empty, empty, empty, empty, empty, build});
        host.world().loadSceneNow(kScene);
        loadedAt = host.world().time();
        host.frame();  // start: instructions, badge
    }

    // The winner the game will draw, read from a copy of the engine's generator (nothing else
    // draws in this scene after its start).
    int nextDraw() {
        // Drawing from a copy leaves the world's own generator where it was, so the game's draw
        // gives the same number. The range stays 0 to 3 even when fewer circles are configured.
        Random copy = host.world().random();
        return copy.range(0, 4);
    }
    void tapCircle(size_t i) { ASSERT_TRUE(host.tap("Circle" + std::to_string(i))); }
    // Advances by what is left of 10.2 s since the load, so time spent earlier in a test is not
    // added on top: after 1 s in the scene it advances 9.2 s.
    void runOut() { host.advance(loadedAt + 10.2 - host.world().time()); }

    std::string result() { return host.find("EndPanel/ResultText")->getComponent<Text>()->text; }
    bool revealed(size_t i) { return circles[i]->child(0)->activeSelf(); }
    int revealedCount() {
        int n = 0;
        // A bool adds 0 or 1, so this counts the circles whose hidden object is active.
        for (size_t i = 0; i < circles.size(); ++i) n += revealed(i);
        return n;
    }
};

TEST_F(SixthSenseTest, NoTapIsAFailAndTheWinnerIsStillRevealed) {
    load();
    // Read before the countdown ends, since the real draw moves the generator on.
    const int w = nextDraw();
    runOut();
    EXPECT_EQ(result(), "Fail!");
    EXPECT_FALSE(host.world().findObject("Confetti"));
    EXPECT_TRUE(host.log().contains(std::to_string(w)));
    EXPECT_EQ(revealedCount(), 1);
    EXPECT_TRUE(revealed(static_cast<size_t>(w)));
    // Countdown, prompt, hint and badge go away with the result.
    for (const char* gone : {"Timer", "Choose", "Hint", "Badge"})
        EXPECT_FALSE(host.world().findObject(gone)) << gone;

    host.advance(2.1);  // the reveal: the circle up to 100, its object down to -200 below it
    GameObject& winner = *circles[static_cast<size_t>(w)];
    EXPECT_FLOAT_EQ(winner.localPosition.y, 100);
    EXPECT_FLOAT_EQ(winner.child(0)->localPosition.y, -200);
}

// Two rounds with the same two taps in opposite order: ending on the winner succeeds, and moving
// away from it fails, so an earlier right pick earns nothing.
TEST_F(SixthSenseTest, OnlyTheLastPickCounts) {
    struct Case {
        bool lastIsWinner;
        const char* expected;
    };
    for (Case c : {Case{true, "Success!"}, Case{false, "Fail!"}}) {
        SCOPED_TRACE(c.expected);
        load();
        const size_t w = static_cast<size_t>(nextDraw());
        // Two places on, wrapping round, is a different circle for any draw: a draw of 3 gives 1.
        const size_t other = (w + 2) % 4;
        tapCircle(c.lastIsWinner ? other : w);
        tapCircle(c.lastIsWinner ? w : other);
        EXPECT_EQ(game->sixthSenseClick.get(),
                  circles[c.lastIsWinner ? w : other]->getComponent<SixthSenseClick>());
        runOut();
        EXPECT_EQ(result(), c.expected);
        EXPECT_EQ(host.world().findObject("Confetti") != nullptr, c.lastIsWinner);
    }
}

// With the numbers reversed, the circle that wins and the circle that is revealed are different
// ones. A draw of 1 makes circle 2 the right pick, as its CircleNo is 1, while the object shown is
// that of circle 1.
TEST_F(SixthSenseTest, SuccessIsJudgedByCircleNoAndTheRevealByIndex) {
    load({3, 2, 1, 0});
    const int w = nextDraw();
    tapCircle(static_cast<size_t>(3 - w));  // the circle whose CircleNo is w
    runOut();
    EXPECT_EQ(result(), "Success!");
    EXPECT_EQ(revealedCount(), 1);
    EXPECT_TRUE(revealed(static_cast<size_t>(w)));
}

TEST_F(SixthSenseTest, ADrawBeyondTheConfiguredCirclesRevealsNothingButShowsTheResult) {
    load({0, 1});
    // Reseed until the coming draw falls on 2 or 3, where no circle is configured.
    for (uint64_t seed = 1; nextDraw() < 2; ++seed) host.world().random().seed(seed);
    tapCircle(0);
    runOut();
    // Gives a reveal time to start, so that reaching for a circle that is not there would show up
    // in the error log below.
    host.advance(0.5);
    EXPECT_EQ(result(), "Fail!");
    EXPECT_EQ(revealedCount(), 0);
    EXPECT_TRUE(host.log().errors().empty());
}

TEST_F(SixthSenseTest, TheCountdownShowsSecondsLeftAndEndsOnZeroNeverBelow) {
    load();
    Text& timer = *game->timer;
    EXPECT_EQ(timer.text, "10");  // the first frame shows the value before its own time is taken
    // Above the first value of 10, so the first comparison holds; from then on the number shown
    // may stay or fall but not rise.
    float previous = 11;
    while (game->timerB) {
        host.frame();
        float shown = -1;
        const std::string& t = timer.text;
        ASSERT_EQ(std::from_chars(t.data(), t.data() + t.size(), shown).ec, std::errc()) << t;
        EXPECT_GE(shown, 0) << t;
        EXPECT_LE(shown, previous);
        previous = shown;
        // Stops the loop with a failure if the countdown does not clear timerB.
        ASSERT_LT(host.world().time(), loadedAt + 11);
    }
    EXPECT_EQ(timer.text, "0");
    EXPECT_EQ(result(), "Fail!");

    // One frame longer than all the time left still ends on "0".
    load();
    host.world().step(30);
    EXPECT_EQ(game->timer->text, "0");
    EXPECT_TRUE(game->CircleSelected);
}

TEST_F(SixthSenseTest, TapsAfterTheResultChangeNothing) {
    load();
    const size_t w = static_cast<size_t>(nextDraw());
    // The neighbour of the winner, so the round is lost and a later tap on the winner would have
    // something to change.
    tapCircle((w + 1) % 4);
    runOut();
    ASSERT_EQ(result(), "Fail!");
    // Counts log lines, not draws: a draw logs its number, so an unchanged count shows that none
    // followed.
    const int draws = static_cast<int>(host.log().lines().size());
    tapCircle(w);
    host.advance(1);
    // Called directly as well, because a second draw has to be refused by the method itself and
    // not just by the circles' buttons.
    game->Circles();
    EXPECT_EQ(result(), "Fail!");
    EXPECT_FALSE(host.world().findObject("Confetti"));
    EXPECT_EQ(static_cast<int>(host.log().lines().size()), draws);  // no second draw
    EXPECT_EQ(revealedCount(), 1);
}

TEST_F(SixthSenseTest, InstructionsCoverTheFirstThreeSecondsAndTheBadgeIsOneOfThePictures) {
    load();
    auto* tutorial = host.find("Tutorial")->getComponent<FadeGroup>();
    // Shortly after the start the fade-in is done and the prompt is still transparent; 3 s later
    // the two have changed places.
    host.advance(0.3);
    EXPECT_FLOAT_EQ(tutorial->alpha, 1);
    EXPECT_FLOAT_EQ(game->Choose->color.a, 0);
    host.advance(3.0);
    EXPECT_FLOAT_EQ(tutorial->alpha, 0);
    EXPECT_FLOAT_EQ(game->Choose->color.a, 1);
    EXPECT_TRUE(game->timerB);  // the countdown ran all along

    const std::string badge = host.find("Badge")->getComponent<Image>()->sprite;
    EXPECT_TRUE(badge == "badge_1" || badge == "badge_2" || badge == "badge_3") << badge;
}

TEST_F(SixthSenseTest, APickScalesUpHoldsAndComesBack) {
    load();
    tapCircle(1);
    // By 0.55 s the circle has reached 1.2 times its size; at 2.05 s, after the hold, it is back
    // to 1.
    host.advance(0.55);
    EXPECT_NEAR(circles[1]->localScale.x, 1.2f, 1e-4);
    host.advance(1.5);
    EXPECT_NEAR(circles[1]->localScale.x, 1.f, 1e-4);
}

TEST_F(SixthSenseTest, NextLoadsTheQuestionScene) {
    load();
    game->Next();
    host.frame();
    EXPECT_EQ(host.world().activeSceneIndex(), 1);
}

}  // namespace
