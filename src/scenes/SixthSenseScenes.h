#pragma once
// The two sixth-sense scenes: 6, the card game that pays through the shared end panel after the
// fortune cookie, and 7, the four-circle bonus round the map's question bubble offers (it pays
// nothing, saves nothing and its result button goes to the question scene).
#include "platform/engine/world.h"

namespace scenes {

void buildSixthSenseIIScene(wyr::World& w);  // scene 6
void buildSixthSenseScene(wyr::World& w);    // scene 7

}  // namespace scenes
