/*
 * Checks three decorative effects by changing what they watch, stepping the test host's clock and
 * reading back what they write: the vignette intensity, the fill of a row of dots, and a ball's
 * position, scale and colour. QuestionScene supplies the world for the first two, and the effect
 * under test is added afterwards, so the question controller and any slider already exist when it
 * wakes. Steps within a test build on each other, because at some slider values an effect keeps
 * what an earlier value left.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/QuestionManager.h"
#include "questions/WYRSlider.h"
#include "ui/DecorativeEffects.h"

using namespace wyr;

namespace {

// A question scene's screen effects, question controller of a mechanic and, in the slider
// mechanic, the answer slider (range 0..10 at rest in the middle).
struct QuestionScene {
    TestHost host;
    ScreenEffects* effects = nullptr;
    Slider* slider = nullptr;

    explicit QuestionScene(MecType mechanic) {
        World& w = host.world();
        // Components wake when the scope closes, so the mechanic and the slider's range and value
        // are set before that.
        World::ConstructionScope scope(w);
        effects = &w.createObject("Volume").addComponent<ScreenEffects>();
        w.createObject("QuestionManager").addComponent<QuestionManager>().mecType = mechanic;
        if (mechanic == MecType::Slider) {
            GameObject& o = w.createObject("WYRSlider");
            slider = &o.addComponent<Slider>();
            slider->minValue = 0;
            slider->maxValue = 10;
            slider->setValueWithoutNotify(5);
            o.addComponent<WYRSlider>();
        }
    }
    template <class T>
    T& add(const char* name) {
        World::ConstructionScope scope(host.world());
        return host.world().createObject(name).addComponent<T>();
    }
    // Needs the slider mechanic, as slider is null otherwise. The value changes without a
    // notification, so the effect has to pick it up in the frame run here.
    void slideTo(float v) {
        slider->setValueWithoutNotify(v);
        host.frame();
    }
};

TEST(VignetteTest, FollowsTheSliderUnclampedThenFlickersToRest) {
    QuestionScene scene(MecType::Slider);
    auto& vig = scene.add<vignetteEffectScript>("Vignette");
    scene.host.frame();
    float& intensity = scene.effects->vignette.intensity;
    EXPECT_FLOAT_EQ(intensity, 0.53f);

    struct Step {
        float value, intensity;
    };
    // Off the middle, the expected intensity is 0.53 plus 0.03 per unit of distance from 5: 9
    // gives 0.53 + 4 * 0.03 = 0.65. At exactly 5 the 0.68 from the step at 10 stays, so the order
    // of the steps matters.
    for (Step s : {Step{9, 0.65f}, Step{10, 0.68f}, Step{5, 0.68f}, Step{1, 0.65f}, Step{0, 0.68f},
                   Step{3, 0.59f}, Step{7, 0.59f}}) {
        scene.slideTo(s.value);
        EXPECT_NEAR(intensity, s.intensity, 1e-5f) << "at " << s.value;
    }

    vig.vignetteFinishEffect();
    EXPECT_FLOAT_EQ(intensity, 0.53f);
    // The call itself puts the intensity back to rest; after that it alternates every 0.1 s, with
    // three rises to 0.65, and ends on 0.53 after 0.6 s.
    for (float expected : {0.65f, 0.53f, 0.65f, 0.53f, 0.65f, 0.53f}) {
        scene.host.advance(0.1);
        EXPECT_FLOAT_EQ(intensity, expected);
    }
    scene.slideTo(10);  // no longer followed
    scene.host.advance(0.5);
    EXPECT_FLOAT_EQ(intensity, 0.53f);
    EXPECT_EQ(scene.host.world().nameErrors(), 0);
}

TEST(VignetteTest, DragAndDropRestsWithoutLookingForASlider) {
    QuestionScene scene(MecType::DragDrop);
    auto& vig = scene.add<vignetteEffectScript>("Vignette");
    scene.host.advance(1);
    EXPECT_EQ(vig.mecType, 1);
    EXPECT_FALSE(vig.mainSlider);
    EXPECT_FLOAT_EQ(scene.effects->vignette.intensity, 0.53f);
    EXPECT_FALSE(scene.host.log().containsPrefix("vignetteEffectScript"));
    vig.vignetteFinishEffect();
    scene.host.advance(0.1);
    EXPECT_FLOAT_EQ(scene.effects->vignette.intensity, 0.65f);
    EXPECT_TRUE(scene.host.log().errors().empty());
}

TEST(DotLikeEffectTest, DotsFillInPairsAndHoldAtTheEnds) {
    QuestionScene scene(MecType::Slider);
    auto& dots = scene.add<dotLikeEffect>("Dots");
    std::array<Image*, 6> d{};
    for (size_t i = 0; i < 6; ++i) {
        d[i] = &scene.host.world().createObject("dot").addComponent<Image>();
        d[i]->fillMethod = FillMethod::Horizontal;
        dots.dotImages.push_back(d[i]);
    }
    scene.host.frame();

    struct Step {
        float value, fill;
        std::array<float, 3> pairs;  // d0/d1, d2/d3, d4/d5
    };
    // Off the middle, fill is the distance from 5 times 20: 6.25 gives 1.25 * 20 = 25. At exactly
    // 5 the 100 from the row before stays. The rows after 9 expect the pairs to keep what 9 left,
    // so they can't be reordered or run alone.
    const Step steps[] = {
        {6.25f, 25, {0.5f, 0, 0}},  {4.f, 20, {0.4f, 0, 0}},      {2.5f, 50, {0.5f, 0.5f, 0}},
        {9.f, 80, {0.5f, 1, 0.1f}}, {10.f, 100, {0.5f, 1, 0.1f}}, {5.f, 100, {0.5f, 1, 0.1f}},
        {1.f, 80, {0.5f, 1, 0.1f}}, {0.f, 100, {0.5f, 1, 0.1f}},
    };
    for (const Step& s : steps) {
        scene.slideTo(s.value);
        SCOPED_TRACE("at " + std::to_string(s.value));
        EXPECT_NEAR(dots.fill, s.fill, 1e-4f);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(d[i]->fillAmount, s.pairs[i / 2], 1e-5f) << i;
    }
}

TEST(TopcikDenemeTest, RidesItsTargetThenJumpsToTheSecondAndVanishes) {
    TestHost host;
    World& w = host.world();
    GameObject* ball;
    GameObject* first;
    GameObject* second;
    topcikDeneme* fx;
    {
        World::ConstructionScope scope(w);
        first = &w.createObject("Handle");
        first->addComponent<Image>();
        second = &w.createObject("Goal");
        second->localPosition = {2, 3, 0};
        ball = &w.createObject("Ball");
        ball->addComponent<Image>();
        fx = &ball->addComponent<topcikDeneme>();
        fx->targetFirst = first->handle();
        fx->secondTarget = second->handle();
    }
    // Moved after the ball has woken, so the match below holds only if the ball reads its target's
    // position during the frame.
    first->localPosition = {-1, 0.5f, 0};
    host.frame();
    EXPECT_EQ(ball->position(), first->position());

    fx->makeAnim();
    EXPECT_EQ(first->getComponent<Image>()->color.a, 0);
    EXPECT_FALSE(fx->isFollowing);
    host.advance(0.1);
    EXPECT_FLOAT_EQ(ball->localScale.x, 1.2f);
    first->localPosition = {-4, -4, 0};  // no longer followed
    second->localPosition = {9, 9, 0};   // the jump goes where the goal was at the call
    // By now 0.7 s have passed since makeAnim, enough for the jump, the shrink, the turn and the
    // vanishing to have ended.
    host.advance(0.6);
    EXPECT_EQ(ball->position(), (Vec3{2, 3, 0}));
    EXPECT_EQ(ball->localScale, (Vec3{0.6f, 0.6f, 0.6f}));
    EXPECT_FLOAT_EQ(ball->localEulerAngles.z, 72);
    EXPECT_EQ(ball->getComponent<Image>()->color.a, 0);
    EXPECT_EQ(w.nameErrors(), 0);
}

}  // namespace
