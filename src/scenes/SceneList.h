#pragma once
// The scene list: index -> builder. Builders compose objects, components and configuration.
#include <vector>

#include "platform/engine/world.h"

namespace scenes {

std::vector<wyr::SceneBuilder> sceneList();

}  // namespace scenes
