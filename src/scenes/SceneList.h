#pragma once
// The scene list: index -> builder. Builders compose objects, components and configuration.
#include <vector>

#include "platform/engine/world.h"

namespace scenes {

std::vector<wyr::SceneBuilder> sceneList();
// The scenes a player can go to straight from scene `index`, the likeliest first (their art is
// prepared ahead). The map's mini-games are hinted by the map itself, when one is the next stop.
std::vector<int> reachableFrom(int index);

}  // namespace scenes
