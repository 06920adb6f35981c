/*
 * Checks what the answer slider does while it is held, when it is let go, and after the answer is
 * recorded. Most tests here load question 4, move the slider with the finger or by setting its
 * value, and advance the clock to just before or after an expected change. The outcome is read
 * from the stored question and level, the analytics count and the look of the cards and hares. The
 * last test needs no question scene and runs a follower object in a bare world.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "question_scene.h"
#include "questions/sliderFollow.h"

using namespace wyr;
using qtest::QuestionScene;
using services::ProgressionStatus;

namespace {

// One release position and its expected outcome. The side matters just for rows that commit; the
// other branch of the test does not read it.
struct Release {
    const char* name;
    float at;
    bool commits;
    SideType side;
};

class SliderReleaseTest : public QuestionScene, public ::testing::WithParamInterface<Release> {};

TEST_P(SliderReleaseTest, CommitsOnlyAtOrBeyondTheLimits) {
    const Release& p = GetParam();
    load(4);
    EXPECT_EQ(releaseAt(p.at), p.at);
    EXPECT_TRUE(host.log().contains("slide state: True"));
    EXPECT_TRUE(host.log().contains("slide state: False"));
    // The two waits bracket the recording: at 0.45 s question 4 is still stored, and at 1.05 s in
    // total the commit has run its course.
    host.advance(0.45);
    EXPECT_EQ(stored("question"), 4) << "the answer waits half a second after the commit";
    host.advance(0.6);

    if (p.commits) {
        bool left = p.side == SideType::Left;
        EXPECT_EQ(s.slider->value(), left ? 0.f : 10.f);
        EXPECT_FALSE(s.slider.object()->activeSelf());
        EXPECT_TRUE(s.statistics->activeSelf());
        EXPECT_TRUE(s.next->activeSelf());
        EXPECT_EQ(stored("question"), 5);
        // Question 4 is not a multiple of three, so the level stays at 1.
        EXPECT_EQ(stored("level"), 1);
        EXPECT_FLOAT_EQ((left ? s.leftResult : s.rightResult)->color.a, 1);
        EXPECT_FLOAT_EQ((left ? s.rightResult : s.leftResult)->color.a, 0);
        // At the end the favoured card is at 1.25, the other at 0.75 and faded to 0.25.
        GameObject* favoured = (left ? s.leftCard : s.rightCard).object();
        GameObject* other = (left ? s.rightCard : s.leftCard).object();
        EXPECT_FLOAT_EQ(favoured->localScale.x, 1.25f);
        EXPECT_FLOAT_EQ(other->localScale.x, 0.75f);
        EXPECT_FLOAT_EQ((left ? s.rightCard : s.leftCard)->color.a, 0.25f);
        EXPECT_FLOAT_EQ((left ? s.rightText : s.leftText)->color.a, 0.25f);
        EXPECT_EQ(analytics.count(ProgressionStatus::Complete), 1);
    } else {
        EXPECT_EQ(s.slider->value(), 5.f);
        EXPECT_TRUE(s.slider.object()->activeSelf());
        EXPECT_FALSE(s.statistics->activeSelf());
        EXPECT_EQ(stored("question"), 4);
        // A release short of the limits has to undo the lean completely: both cards return to full
        // size and opacity, and the hares to their starting places.
        for (auto* card : {&s.leftCard, &s.rightCard}) {
            EXPECT_FLOAT_EQ(card->object()->localScale.x, 1);
            EXPECT_FLOAT_EQ((*card)->color.a, 1);
        }
        EXPECT_EQ(s.leftHare->localPosition.x, -1500);
        EXPECT_EQ(s.rightHare->localPosition.x, 1500);
        EXPECT_EQ(analytics.count(ProgressionStatus::Complete), 0);
    }
    EXPECT_EQ(host.world().nameErrors(), 0);
}

// The limits themselves commit, so 1.0 and 9.0 are paired with values 0.01 closer to the middle
// that must not.
INSTANTIATE_TEST_SUITE_P(Limits, SliderReleaseTest,
                         ::testing::Values(Release{"LeftLimit", 1.0f, true, SideType::Left},
                                           Release{"JustInsideLeft", 1.01f, false, SideType::Left},
                                           Release{"RightLimit", 9.0f, true, SideType::Right},
                                           Release{"JustInsideRight", 8.99f, false,
                                                   SideType::Right}),
                         [](const auto& info) { return info.param.name; });

TEST_F(QuestionScene, HeldSliderNeverCommitsAndLeansTheCards) {
    load(4);
    host.press(qtest::sliderPoint(5));
    host.move(qtest::sliderPoint(2));
    s.slider->setValue(2);
    host.advance(0.6);
    EXPECT_TRUE(s.answer->slideState);
    // Value 2 is 3 of the 5 units from the middle to the end, a lean of 0.6. The favoured card
    // grows by 0.6 * 0.25 to 1.15, the other shrinks to 0.85, and its alpha falls by 0.6 * 0.75 to
    // 0.55.
    EXPECT_FLOAT_EQ(s.leftCard.object()->localScale.x, 1.15f);
    EXPECT_FLOAT_EQ(s.rightCard.object()->localScale.x, 0.85f);
    EXPECT_FLOAT_EQ(s.rightCard->color.a, 0.55f);
    EXPECT_FLOAT_EQ(s.rightText->color.a, 0.55f);
    EXPECT_FLOAT_EQ(s.leftHare->localPosition.x, -770);
    EXPECT_FLOAT_EQ(s.rightHare->localPosition.x, 1500);

    // Goes from one end straight to the other with the finger still down. After the second pass
    // the right hare is in and the left one is back out, which the checks below the loop confirm.
    for (float end : {0.f, 10.f}) {
        host.move(qtest::sliderPoint(end));
        host.advance(1.0);
        EXPECT_EQ(s.slider->value(), end);
        EXPECT_TRUE(s.slider.object()->activeSelf());
        EXPECT_EQ(stored("question"), 4);
    }
    EXPECT_FLOAT_EQ(s.rightHare->localPosition.x, 770);
    EXPECT_FLOAT_EQ(s.leftHare->localPosition.x, -1500);
    EXPECT_EQ(analytics.count(ProgressionStatus::Complete), 0);
}

TEST_F(QuestionScene, ReleaseDeepInsideRecordsExactlyOneAnswer) {
    load(4);
    releaseAt(0.5f);
    host.advance(0.35);
    EXPECT_EQ(s.slider->value(), 0.f) << "the snap takes 0.3 seconds";
    // Value changes during the snap start runs that commit again; they join the snap under way,
    // so the choice sound (and its haptic) fires once, not on every frame of the snap.
    ASSERT_TRUE(soundsLive);
    EXPECT_EQ(soundCount("Choice"), 1);
    host.advance(2.0);
    EXPECT_EQ(stored("question"), 5);
    EXPECT_EQ(analytics.count(ProgressionStatus::Complete), 1);
    EXPECT_FALSE(s.slider.object()->activeSelf());
    // The statistics display and level bar saw the answer once.
    EXPECT_FLOAT_EQ(s.progress->fillAmount, 1.f / 3);
    EXPECT_EQ(host.world().nameErrors(), 0);
}

class LevelRiseTest : public QuestionScene,
                      public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(LevelRiseTest, AnsweringAMultipleOfThreeRaisesTheLevel) {
    // Starts at level 2, so a rise shows as 3. Question 9 is the last in the catalogue, yet the
    // stored number still moves on to 10.
    auto [question, rises] = GetParam();
    load(question, 2);
    releaseAt(10);
    host.advance(1.0);
    EXPECT_EQ(stored("question"), question + 1);
    EXPECT_EQ(stored("level"), rises ? 3 : 2);
    // The level in memory has to agree with the one in the store.
    EXPECT_EQ(SaveLoadManager::Instance()->levelNo, rises ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Questions, LevelRiseTest,
                         ::testing::Values(std::pair{3, true}, std::pair{6, true},
                                           std::pair{9, true}, std::pair{4, false}));

TEST_F(QuestionScene, HareResetIgnoresTheSliderUntilReleased) {
    load(4);
    s.hares->ResetHareEffect();
    EXPECT_TRUE(host.log().contains("hare effect reset!!!"));
    // While the effect is reset, a value that would normally bring the left hare in must leave it
    // at -1500.
    s.slider->setValue(3);
    host.advance(0.7);
    EXPECT_FLOAT_EQ(s.leftHare->localPosition.x, -1500);
    s.hares->UnresetSlider();
    s.slider->setValue(2);
    host.advance(0.6);
    EXPECT_FLOAT_EQ(s.leftHare->localPosition.x, -770);
    // Back at the middle the figures leave at once, and the older move must not pull them back.
    s.slider->setValue(4);
    // One frame lets the move for value 4 begin, so that the return to 5 has a move under way to
    // override.
    host.frame();
    s.slider->setValue(5);
    host.advance(0.6);
    EXPECT_FLOAT_EQ(s.leftHare->localPosition.x, -1500);
}

TEST(SliderFollowTest, FollowsItsTargetAndBlinks) {
    TestHost host;
    World& w = host.world();
    GameObject& target = w.createObject("Target");
    GameObject& follower = w.createObject("Follower");
    // The scale differs from 1 so that the last check can tell restoring the original scale from
    // setting it to 1.
    follower.localScale = {0.8f, 0.8f, 1};
    follower.addComponent<sliderFollow>().target = target.handle();
    host.frame();
    target.setPosition({2, 3, 0});
    host.frame();
    EXPECT_FLOAT_EQ(follower.position().x, 2);
    EXPECT_FLOAT_EQ(follower.position().y, 3);
    follower.getComponent<sliderFollow>()->dragDropDetected();
    float smallest = 1;
    // Tracks the minimum because the blink passes through 0 and is over by the end of the loop.
    for (int i = 0; i < 40; ++i) {
        host.frame();
        smallest = std::min(smallest, follower.localScale.x);
    }
    EXPECT_FLOAT_EQ(smallest, 0);
    EXPECT_FLOAT_EQ(follower.localScale.x, 0.8f);
}

}  // namespace
