#pragma once
// Scene 4, the matching mini-game: start circles on the left, end circles on the right, five
// slots a side; the pairs come from data/match_pairs.json. Built on buildMiniGameScene.
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

namespace scenes {

// Scene configuration a test may change before the scene is built.
struct MatchingSceneConfig {
    float seconds = 60;  // the countdown
};
MatchingSceneConfig& matchingSceneConfig();

void buildMatchingScene(wyr::World& w);

// The label inside a matching circle: the catalogue's circle text box, its words wrapping and its
// font shrinking (TextFit) so a long text stays inside.
wyr::Text& circleLabel(wyr::World& w, wyr::GameObject& parent, std::string name,
                       std::string caption, wyr::Vec2 pos);

}  // namespace scenes
