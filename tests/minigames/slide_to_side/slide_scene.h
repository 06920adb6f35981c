#pragma once
// Scene 5 as the game builds it, over a catalogue the test chooses, with handles to the parts the
// tests look at. The slider is driven through the simulated pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/slide_to_side/MGRightSideSlider.h"
#include "minigames/slide_to_side/MGSlideToSideManager.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "scenes/SlideToSideScene.h"

namespace slidetest {

using namespace wyr;

constexpr int kScene = 5;
constexpr float kSliderY = -760;
constexpr float kSliderWidth = 800;

// The canvas point of a slider value (0..10).
inline Vec2 sliderPoint(float v) {
    return {-kSliderWidth / 2 + kSliderWidth * v / 10, kSliderY};
}

// n items of one category; item k (1-based) reads "item k", correct on `sides[(k-1) % size]`.
inline std::vector<QuestionSlideToSideSO> items(int n, QuestionSlideTitleType title,
                                                std::vector<SideType> sides = {SideType::Left}) {
    std::vector<QuestionSlideToSideSO> out;
    for (int k = 1; k <= n; ++k) {
        QuestionSlideToSideSO q;
        q.title = title;
        q.questionNo = k;
        q.question = "item " + std::to_string(k);
        q.leftAnswer = "left " + std::to_string(k);
        q.rightAnswer = "right " + std::to_string(k);
        q.correctSide = sides[static_cast<size_t>(k - 1) % sides.size()];
        out.push_back(q);
    }
    return out;
}

inline std::vector<QuestionSlideToSideSO> operator+(std::vector<QuestionSlideToSideSO> a,
                                                    const std::vector<QuestionSlideToSideSO>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SlideScene : public ::testing::Test {
  protected:
    TestHost host{7};
    MGSlideToSideManager* game = nullptr;
    Slider* slider = nullptr;
    MGRightSideSlider* answers = nullptr;
    EndMiniGamePanel* panel = nullptr;

    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }

    // Builds scene 5 over `catalogue`; `seconds` on the countdown. Runs the first frame.
    void load(std::vector<QuestionSlideToSideSO> catalogue,
              float seconds = scenes::kSlideToSideSeconds) {
        std::vector<SceneBuilder> list(6, [](World&) {});
        list[kScene] = [catalogue, seconds](World& w) {
            scenes::buildSlideToSideSceneOf(w, catalogue);
            w.findObjectOfType<MGSlideToSideManager>()->timerC = seconds;
        };
        host.world().setScenes(std::move(list));
        host.world().loadSceneNow(kScene);
        game = host.world().findObjectOfType<MGSlideToSideManager>();
        ASSERT_NE(game, nullptr);
        host.frame();
        slider = host.findComponent<Slider>("SlideSlider");
        answers = host.findComponent<MGRightSideSlider>("SlideSlider");
        panel = host.world().findObjectOfType<EndMiniGamePanel>();
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(answers, nullptr);
        ASSERT_NE(panel, nullptr);
    }

    std::string label(std::string_view name) {
        GameObject* o = host.find(name);
        if (!o) return "<no " + std::string(name) + ">";
        auto* t = o->getComponent<Text>();
        if (!t && o->childCount() > 0) t = o->child(0)->getComponent<Text>();
        return t ? t->text : "<no label on " + std::string(name) + ">";
    }

    // Press the handle, push it to `value` and let go there.
    void releaseAt(float value) {
        host.press(sliderPoint(5));
        host.move(sliderPoint(value));
        host.release();
    }
    // Push all the way to the side (past the end of the track) and let go.
    void push(SideType side) { releaseAt(side == SideType::Left ? -1.f : 11.f); }
    // An answer and the slider's way back to the middle.
    void answer(SideType side) {
        push(side);
        host.advance(0.35);
    }
    void answerCorrectly() { answer(game->correctSide()); }
    void answerWrongly() {
        answer(game->correctSide() == SideType::Left ? SideType::Right : SideType::Left);
    }
};

}  // namespace slidetest
