#pragma once
// Scene 5: the slide-to-side sorting quiz. The common mini-game objects (top row, services, end
// panel) come from scenes/MiniGameScene.h; this builder adds the quiz: prompt card, the two side
// panels with their pinwheels, the countdown, the answer slider, the instructions and the banner.
#include <vector>

#include "minigames/slide_to_side/QuestionSlideToSideSO.h"
#include "platform/engine/world.h"

namespace scenes {

// Reads data/slide_to_side.json; records with problems are left out with an error line each.
void buildSlideToSideScene(wyr::World& w);

// The same scene over the given catalogue (tests choose their own items).
void buildSlideToSideSceneOf(wyr::World& w, std::vector<QuestionSlideToSideSO> items);

// Seconds on the countdown when the game starts.
inline constexpr float kSlideToSideSeconds = 60;

}  // namespace scenes
