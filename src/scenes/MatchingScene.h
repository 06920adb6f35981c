#pragma once
// Scene 4, the matching mini-game: start circles on the left, end circles on the right, five
// slots a side; the pairs come from data/match_pairs.json. Built on buildMiniGameScene.
#include "platform/engine/world.h"

namespace scenes {

// Scene configuration a test may change before the scene is built.
struct MatchingSceneConfig {
    float seconds = 60;  // the countdown
};
MatchingSceneConfig& matchingSceneConfig();

void buildMatchingScene(wyr::World& w);

}  // namespace scenes
