#pragma once
// Scene 1: the slider question scene. Reads the question catalogue and the reward cards from the
// asset directory while it builds; a broken content file gives a plain message screen and error
// lines instead of a half-wired scene.
#include "platform/engine/world.h"

namespace scenes {

void buildQuestionScene(wyr::World& w);

// A scene that is not built yet: "Coming soon" and a button back to the level map (scene 3).
void buildComingSoonScene(wyr::World& w);

}  // namespace scenes
