#pragma once
// The map's bonus offer: a question bubble fixed in the top-left corner, outside the path's
// swing, and the pop-up it opens (play the sixth-sense bonus round in scene 7, or close).
#include "platform/engine/world.h"

namespace scenes {

void addMapBonus(wyr::World& w);

}  // namespace scenes
