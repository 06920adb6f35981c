#pragma once
// The online-services objects a scene carries: the analytics hub (ExampleGUI) with the
// game-analytics start-up component, and the ad manager (TevoDemoScript) with its hidden
// "Question-Ad Ratio" label. Scenes 0, 1 and 3 call this early in their builder, before the
// question controller: its start reports the question to the hub, which must have started the
// attribution service by then (starts run in creation order).
#include "platform/engine/world.h"

namespace scenes {

void addOnlineServices(wyr::World& w);

}  // namespace scenes
