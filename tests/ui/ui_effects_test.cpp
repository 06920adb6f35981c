#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/testing/test_host.h"
#include "platform/tween/tween.h"
#include "ui/UIEffects.h"

using namespace wyr;

namespace {

// Adds a component to a fresh object the way a scene does (wake after configuration) and runs
// the first frame, in which it starts.
template <class T, class Configure>
T& place(TestHost& host, GameObject& o, Configure configure) {
    T* c;
    {
        World::ConstructionScope scope(host.world());
        c = &o.addComponent<T>();
        configure(*c);
    }
    host.frame();
    return *c;
}

// A new swing reads the angle a frame or two before the previous return has landed.
constexpr float kAngle = 0.25f;
constexpr double kFrame = 1.0 / TestHost::kFrameRate;

// Runs frames until world time `t`.
void runTo(TestHost& host, double t) {
    while (host.world().time() < t - 1e-9) host.frame();
}

TEST(RotateUIEffectTest, SwingsToTheNegativeSideFirstInHalvesOfItsEffectTime) {
    TestHost host;
    GameObject& o = host.world().createObject("icon");
    place<RotateUIEffect>(host, o, [](RotateUIEffect&) {});
    const double t0 = host.world().time();  // the first swing began in this frame
    host.advance(0.15);
    EXPECT_LT(o.localEulerAngles.z, -10);
    EXPECT_GT(o.localEulerAngles.z, -25);
    const float expected[] = {-25, 0, 25, 0, -25, 0, 25};  // every 0.3 s
    for (int k = 0; k < 7; ++k) {
        runTo(host, t0 + 0.3 * (k + 1));
        EXPECT_NEAR(o.localEulerAngles.z, expected[k], kAngle) << "at " << host.world().time();
    }
}

TEST(ScaleUpDownUIEffectTest, OnlyOncePulsesOnceAndComesBack) {
    for (bool fixedSizes : {false, true}) {
        SCOPED_TRACE(fixedSizes ? "static" : "relative");
        TestHost host;
        GameObject& o = host.world().createObject("levelBar");
        auto& fx = place<ScaleUpDownUIEffect>(host, o, [&](ScaleUpDownUIEffect& c) {
            c.playEffectAtStart = false;
            c.staticScaler = fixedSizes;
        });
        fx.PlayScaleUpDownEffect(EffectFrequencyType::OnlyOnce);
        host.advance(0.3);
        EXPECT_FLOAT_EQ(o.localScale.x, 1.3f);
        EXPECT_FLOAT_EQ(o.localScale.y, 1.3f);
        host.advance(0.3);
        EXPECT_FLOAT_EQ(o.localScale.x, 1.f);
        float peak = 0;
        for (int i = 0; i < 120; ++i, host.frame()) peak = std::max(peak, o.localScale.x);
        EXPECT_FLOAT_EQ(peak, 1.f);
        EXPECT_EQ(host.world().nameErrors(), 0);
    }
}

struct UIEffectsFixture : ::testing::Test {
    TestHost host;
    GameObject& target = host.world().createObject("target");
    GameObject& holder = host.world().createObject("effects");
};

TEST_F(UIEffectsFixture, StartedAtStartALaterStartEffectAddsNoSecondSwing) {
    auto& fx = place<UIEffects>(host, holder, [&](UIEffects& c) {
        c.objToEffect = target.handle();
        c.startAtStart = true;
        c.rotate = true;
        c.rotateStartWaitTime = 0.5f;
    });
    host.advance(0.1);
    fx.StartEffect();
    EXPECT_EQ(target.localEulerAngles.z, 0);  // still waiting
    const double t0 = 0.5 + kFrame;           // the first frame's start scheduled the swing
    runTo(host, t0 + 0.3);
    EXPECT_NEAR(target.localEulerAngles.z, -25, kAngle);
    runTo(host, t0 + 0.9);
    EXPECT_NEAR(target.localEulerAngles.z, 25, kAngle);
    EXPECT_EQ(holder.localEulerAngles.z, 0);
    EXPECT_EQ(host.world().nameErrors(), 0);
}

TEST_F(UIEffectsFixture, StopEndsFurtherEffectsButARunningShakePlaysOut) {
    auto& fx = place<UIEffects>(host, holder, [&](UIEffects& c) {
        c.objToEffect = target.handle();
        c.scaleUpDown = true;
        c.shake = true;
        c.shakeRepeatTime = 12;
    });
    host.advance(1);
    EXPECT_EQ(target.localScale.x, 1);  // nothing until StartEffect
    fx.StartEffect();
    const double t0 = host.world().time() + kFrame;  // both begin in the next frame
    runTo(host, t0 + 0.3);
    EXPECT_NEAR(target.localScale.x, 1.3f, 0.005f);
    host.advance(0.15);
    fx.StopEffect();
    runTo(host, t0 + 0.6 + kFrame);
    EXPECT_FLOAT_EQ(target.localScale.x, 1.f);
    float peak = 0, late = 0;
    while (host.world().time() < t0 + 9.9) {
        host.frame();
        peak = std::max(peak, target.localScale.x);
        if (host.world().time() > t0 + 9)
            late = std::max(late, std::abs(target.localEulerAngles.z));
    }
    EXPECT_FLOAT_EQ(peak, 1.f);  // the pulse due 0.6 s after the start never came
    EXPECT_GT(late, 0.f);        // the shake still moves in its last second
    host.advance(0.2);           // over, and back on its start
    EXPECT_EQ(target.localEulerAngles, Vec3{});
    host.advance(2.5);  // no second shake 12 s after the first
    EXPECT_EQ(target.localEulerAngles, Vec3{});
    EXPECT_EQ(host.world().nameErrors(), 0);
}

TEST(OpenCloseUIEffectTest, CloseLeavesItEnabledAtZeroAndEnablingReopens) {
    TestHost host;
    GameObject& panel = host.world().createObject("panel");
    auto& fx = place<OpenCloseUIEffect>(host, panel, [](OpenCloseUIEffect&) {});
    fx.CloseEffect();
    host.advance(0.3);
    EXPECT_EQ(panel.localScale, (Vec3{0, 0, 0}));
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(fx.enabled());
    panel.setActive(false);
    panel.setActive(true);
    host.advance(0.15);
    EXPECT_GT(panel.localScale.x, 0.5f);
    host.advance(0.15);
    EXPECT_EQ(panel.localScale, (Vec3{1, 1, 1}));
}

}  // namespace
