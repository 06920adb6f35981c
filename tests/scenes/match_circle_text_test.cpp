// The pair texts in their circles, drawn by the real renderer: every text of the shipped
// catalogue, at the size the circle's label picks, inks inside the label (long names wrap or
// shrink instead of running over the circle's edge), which is what the content check promises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/matching/MatchPairs.h"
#include "platform/engine/assets.h"
#include "platform/sdl/offscreen.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "scenes/MatchingScene.h"

namespace {

using namespace wyr;

TEST(MatchCircleText, EveryShippedTextInksInsideItsLabel) {
    std::vector<content::Problem> problems;
    std::vector<std::string> texts;
    for (const QuestionMatchSO& p : content::loadMatchPairs(assetDirectory(), problems)) {
        texts.push_back(p.startText);
        texts.push_back(p.endText);
    }
    ASSERT_TRUE(problems.empty()) << problems.front().text();
    ASSERT_GE(texts.size(), 300u);

    // One pixel a canvas unit; labels in a grid of cells, each checked on its own.
    OffscreenRenderer off(static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight));
    ASSERT_TRUE(off.ok());
    TestHost host;
    World& w = host.world();
    GameObject& canvas = createCanvas(w, "Canvas", 0);
    GameObject& paper = w.createObject("Paper", &canvas);
    paper.size = {kCanvasWidth, kCanvasHeight};
    paper.addComponent<Image>().color = {1, 1, 1, 1};
    constexpr int kCols = 4, kRows = 8;
    constexpr float kCellW = kCanvasWidth / kCols, kCellH = kCanvasHeight / kRows;
    constexpr float kHalfW = content::kCircleTextWidth / 2, kHalfH = content::kCircleTextHeight / 2;
    auto ink = [&](float x, float y) {
        const uint32_t p = off.pixel(static_cast<int>(x + kCanvasWidth / 2),
                                     static_cast<int>(kCanvasHeight / 2 - y));
        return ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) < 3 * 200;
    };

    for (size_t first = 0; first < texts.size(); first += kCols * kRows) {
        std::vector<GameObject*> labels;
        for (size_t i = first; i < std::min(texts.size(), first + kCols * kRows); ++i) {
            const int cell = static_cast<int>(i - first);
            const Vec2 at{-kCanvasWidth / 2 + kCellW * (cell % kCols + 0.5f),
                          kCanvasHeight / 2 - kCellH * (cell / kCols + 0.5f)};
            Text& label = scenes::circleLabel(w, canvas, "Label", texts[i], at);
            labels.push_back(&label.gameObject());
        }
        host.frame();  // the fit picks each size
        off.render(w);
        for (size_t n = 0; n < labels.size(); ++n) {
            const Vec2 c = labels[n]->anchoredPosition();
            int inside = 0, outside = 0;
            for (float y = c.y - kCellH / 2 + 1; y < c.y + kCellH / 2 - 1; y += 1)
                for (float x = c.x - kCellW / 2 + 1; x < c.x + kCellW / 2 - 1; x += 1) {
                    if (!ink(x, y)) continue;
                    const bool in =
                        std::abs(x - c.x) <= kHalfW + 1 && std::abs(y - c.y) <= kHalfH + 1;
                    (in ? inside : outside) += 1;
                }
            EXPECT_GT(inside, 0) << texts[first + n];
            EXPECT_EQ(outside, 0) << texts[first + n] << " runs over its label";
        }
        for (GameObject* l : labels) w.destroy(*l);
        host.frame();
    }
}

}  // namespace
