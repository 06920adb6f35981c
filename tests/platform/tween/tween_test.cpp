/*
 * Steps a World by sixtieths of a second and reads the targets' fields back, so expected values
 * follow from frame counts: 15 frames are a quarter of a second. Starting a tween only sets it up;
 * world.step moves it, except where a zero duration or a from value must take effect at once.
 * Midway values are compared with a tolerance, while several end values must be exact. The last
 * test checks a tween system that first comes into being while another system is stepping.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include "platform/ui/ui_tweens.h"

using namespace wyr;

namespace {

struct TweenTest : ::testing::Test {
    World world;
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(1.0 / 60);
    }
};

TEST_F(TweenTest, DelayedTweenReadsStartWhenDelayEndsAndLandsExactly) {
    GameObject& o = world.createObject("o");
    tweenLocalX(o, 100, 0.5f).delay(0.5f).ease(Ease::Linear);
    frames(15);
    o.localPosition.x = 50;  // moved during the delay: the tween starts from here
    frames(15);
    EXPECT_FLOAT_EQ(o.localPosition.x, 50);
    frames(15);
    // Halfway through the 30 running frames: 50 + (100 - 50) * 0.5 = 75. One frame moves x by
    // about 1.7, so the tolerance of 0.5 would show a tween that is a frame off.
    EXPECT_NEAR(o.localPosition.x, 75, 0.5);
    frames(15);
    EXPECT_EQ(o.localPosition.x, 100);
}

TEST_F(TweenTest, ZeroDurationLandsAtOnceWithCallback) {
    GameObject& o = world.createObject("o");
    bool done = false;
    // No frame is stepped here. The callback is attached after the tween is made, so it must run
    // even though the duration is already over.
    tweenScale(o, 2.f, 0).onComplete([&] { done = true; });
    EXPECT_EQ(o.localScale.x, 2);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, FromModeAppliesStartAtOnce) {
    GameObject& o = world.createObject("o");
    tweenScale(o, 1.f, 0.25f).from(0.f);
    EXPECT_EQ(o.localScale.x, 0);
    frames(15);
    EXPECT_EQ(o.localScale.x, 1);
}

TEST_F(TweenTest, RotationTakesTheShortWay) {
    GameObject& o = world.createObject("o");
    o.localEulerAngles.z = 350;
    // From 350 the short way to 10 is 20 degrees up, to 370, so halfway is 360. The later fmod
    // accepts both 370 and 10 as the end.
    tweenLocalRotation(o, {0, 0, 10}, 1.f).ease(Ease::Linear);
    frames(30);
    EXPECT_NEAR(o.localEulerAngles.z, 360, 0.5);  // through 0, not back through 180
    frames(30);
    EXPECT_NEAR(std::fmod(o.localEulerAngles.z, 360.f), 10, 1e-3);
}

// A world-position tween goes to its point in the world whatever the parents do: here the object
// changes parent on the way, keeping its place, as a circle re-parented onto the canvas while
// it flies to its slot.
TEST_F(TweenTest, WorldPositionTweenLandsOnItsPointThroughAChangeOfParent) {
    GameObject& from = world.createObject("from");
    from.localPosition = {100, 0, 0};
    from.localScale = {2, 2, 1};
    GameObject& to = world.createObject("to");
    to.localPosition = {-50, 20, 0};
    to.localEulerAngles.z = 90;
    GameObject& o = world.createObject("o", &from);
    // The object starts at its parent's place, (100, 0) in the world. Halfway to (10, 30) is (55,
    // 15), whichever parent it then has.
    tweenPosition(o, {10, 30, 0}, 0.5f).ease(Ease::Linear);
    o.setParent(&to, true);
    frames(15);
    EXPECT_NEAR(o.position().x, 55, 0.5);  // half way in the world
    EXPECT_NEAR(o.position().y, 15, 0.5);
    frames(15);
    EXPECT_NEAR(o.position().x, 10, 1e-3);
    EXPECT_NEAR(o.position().y, 30, 1e-3);
    EXPECT_EQ(o.parent(), &to);
}

TEST_F(TweenTest, TweenOnDestroyedTargetDiesWithoutCallback) {
    GameObject& o = world.createObject("o");
    bool done = false;
    tweenLocalY(o, 10, 0.5f).onComplete([&] { done = true; });
    frames(5);
    world.destroy(o);
    frames(60);
    EXPECT_FALSE(done);
    EXPECT_EQ(world.system<TweenEngine>().activeCount(), 0u);
}

TEST_F(TweenTest, KillStopsWithoutCallbackAndShakeReturnsHome) {
    GameObject& o = world.createObject("o");
    bool done = false;
    TweenHandle h = tweenLocalX(o, 10, 1.f).onComplete([&] { done = true; });
    frames(10);
    h.kill();
    frames(60);
    EXPECT_FALSE(done);
    o.localPosition = {3, 4, 0};
    // 0.3 seconds are 18 frames: the first check falls during the shake, the second after 25
    // frames, when the position must be back exactly.
    tweenShake(o, ShakeKind::Position, 0.3f, 5, 10, 0, false);
    frames(5);
    EXPECT_NE(o.localPosition, (Vec3{3, 4, 0}));
    frames(20);
    EXPECT_EQ(o.localPosition, (Vec3{3, 4, 0}));
}

TEST_F(TweenTest, SliderValueTweenNotifiesEveryStep) {
    GameObject& o = world.createObject("s");
    Slider& s = o.addComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.setValueWithoutNotify(5);
    int changes = 0;
    s.onValueChanged.add([&](float) { ++changes; });
    tweenValue(s, 0, 0.3f);
    frames(18);
    EXPECT_EQ(s.value(), 0);
    // 0.3 seconds are 18 frames; 17 leaves room for one step without a notification.
    EXPECT_GE(changes, 17);
}

TEST(EaseTest, CurvesStartAtZeroEndAtOne) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::OutBack, Ease::OutBounce,
                   Ease::OutElastic, Ease::InOutSine}) {
        EXPECT_NEAR(evaluateEase(e, 0), 0, 1e-5);
        EXPECT_NEAR(evaluateEase(e, 1), 1, 1e-5);
    }
}

}  // namespace

namespace {

// A system made while another system steps (the first tween started from a pointer handler).
class SpawnsTweenSystem final : public wyr::System {
  public:
    Phase phase() const override { return Phase::Input; }
    void step(wyr::World& w, double) override {
        // Starts the tweens in the first step only; otherwise each frame would add new ones.
        if (done) return;
        done = true;
        for (GameObject* o : w.roots()) tweenLocalX(*o, 10, 0.1f);
    }
    bool done = false;
};

TEST(SystemsTest, SystemCreatedDuringAStepRunsFromTheNextFrame) {
    World world;
    GameObject& o = world.createObject("o");
    world.system<SpawnsTweenSystem>();
    // The tween lasts 6 frames, so 10 are enough even though it begins one frame late.
    for (int i = 0; i < 10; ++i) world.step(1.0 / 60);
    EXPECT_EQ(o.localPosition.x, 10);
}

}  // namespace
