/*
 * Checks how GameManager turns the slider position into a preview of the chosen card while an
 * image fills with time. Preview builds a small world by hand and wires the cards, frames, fill
 * image and slider into the manager; the tests then move the slider and advance the host's clock.
 * Below 0.5 the left side is chosen, above it the right side. State carries over within a test, so
 * a later step checks both the new choice and the return of the previous one.
 */
#include <gtest/gtest.h>

#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/GameManager.h"

using namespace wyr;

namespace {

struct Preview {
    TestHost host;
    GameManager* gm = nullptr;
    Slider* slider = nullptr;
    GameObject *left = nullptr, *right = nullptr, *leftFrame = nullptr, *rightFrame = nullptr;
    Image* fill = nullptr;

    explicit Preview(bool rotate) {
        World& w = host.world();
        World::ConstructionScope scope(w);
        auto imageObject = [&](const char* name) {
            GameObject& o = w.createObject(name);
            o.addComponent<Image>();
            return &o;
        };
        left = imageObject("Left");
        right = imageObject("Right");
        // The scale test reaches this child as child(0) and expects it to grow by its own factor,
        // 1.2 against 1.3 for the card.
        for (GameObject* card : {left, right}) w.createObject("Picture", card);
        leftFrame = imageObject("LeftFrame");
        rightFrame = imageObject("RightFrame");
        GameObject* fillObj = imageObject("Fill");
        fill = fillObj->getComponent<Image>();
        fill->fillAmount = 0;
        GameObject& sliderObj = w.createObject("Slider");
        slider = &sliderObj.addComponent<Slider>();
        slider->setValueWithoutNotify(0.5f);
        gm = &w.createObject("GameManager").addComponent<GameManager>();
        // The two modes are set as opposites, so a test sees either rotation or scaling and never
        // a mix.
        gm->AnswerRotate = rotate;
        gm->AnswerScale = !rotate;
        gm->fillLevel = fillObj->handle();
        gm->sliderAnswer = sliderObj.handle();
        gm->leftQuestion = left->handle();
        gm->rightQuestion = right->handle();
        gm->leftFrame = leftFrame->handle();
        gm->rightFrame = rightFrame->handle();
    }
    float alpha(GameObject* o) { return o->getComponent<Image>()->color.a; }
};

TEST(GameManagerTest, FillsOverWaitTimeAndRotatesTheChosenSide) {
    Preview p(true);
    p.host.advance(3.0);
    // 3 s for a tenth means about 30 s for a full bar at a steady rate.
    EXPECT_NEAR(p.fill->fillAmount, 0.1f, 0.002f);
    EXPECT_FLOAT_EQ(p.left->localEulerAngles.z, 0) << "nothing at 0.5";

    p.slider->setValue(0.8f);
    p.host.advance(3.0);
    EXPECT_NEAR(p.right->localEulerAngles.z, -30, 0.5);
    EXPECT_EQ(p.right->getComponent<Image>()->color.g, 1);
    EXPECT_EQ(p.right->getComponent<Image>()->color.r, 0);
    EXPECT_FLOAT_EQ(p.alpha(p.rightFrame), 1);
    EXPECT_FLOAT_EQ(p.alpha(p.leftFrame), 0);

    p.slider->setValue(0.2f);
    p.host.advance(3.0);
    // The tilt mirrors with the side: +30 degrees for left, -30 for right. The card given up must
    // also lose its tilt and get its red channel back.
    EXPECT_NEAR(p.left->localEulerAngles.z, 30, 0.5);
    EXPECT_NEAR(p.right->localEulerAngles.z, 0, 0.5);
    EXPECT_EQ(p.right->getComponent<Image>()->color.r, 1);
    EXPECT_FLOAT_EQ(p.alpha(p.leftFrame), 1);
    EXPECT_FLOAT_EQ(p.alpha(p.rightFrame), 0);
}

TEST(GameManagerTest, ScalePreviewGrowsTheChosenCardAndItsPicture) {
    Preview p(false);
    p.host.frame();
    p.slider->setValue(0.2f);
    p.host.advance(3.0);
    EXPECT_NEAR(p.left->localScale.x, 1.3f, 0.01f);
    EXPECT_NEAR(p.left->child(0)->localScale.x, 1.2f, 0.01f);
    p.slider->setValue(0.9f);
    p.host.frame();
    EXPECT_FLOAT_EQ(p.left->localScale.x, 1) << "the other card returns at once";
    EXPECT_FLOAT_EQ(p.left->child(0)->localScale.x, 1) << "at once when the right side is chosen";
    p.host.advance(3.0);
    EXPECT_NEAR(p.right->localScale.x, 1.3f, 0.01f);
    p.slider->setValue(0.1f);
    p.host.frame();
    // One frame after the switch the right picture is still enlarged, whereas the left picture
    // above was back at 1 after one frame. The reset differs by direction, so handling both sides
    // alike would fail one of these checks.
    EXPECT_GT(p.right->child(0)->localScale.x, 1.1f) << "eases back when the left side is chosen";
}

}  // namespace
