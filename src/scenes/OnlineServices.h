#pragma once
// The online-services objects a scene carries: the analytics hub (ExampleGUI) with the
// game-analytics start-up component, and the ad manager (TevoDemoScript) with its hidden
// "Question-Ad Ratio" label. Scenes 0, 1 and 3 call this early in their builder, before the
// question controller: its start reports the question to the hub, which must have started the
// attribution service by then (starts run in creation order).
#include "platform/engine/world.h"

class ExampleGUI;
class TevoDemoScript;

namespace scenes {

struct OnlineServices {
    ExampleGUI* hub = nullptr;
    TevoDemoScript* ads = nullptr;
};
OnlineServices addOnlineServices(wyr::World& w);

// The remote "Question-Ad Ratio" goes to the scene's question controller (the registered one, else
// the scene's; never one made for it) and then redraws its level bar. Both may be missing.
void bindQuestionAdRatio(TevoDemoScript& ads);

}  // namespace scenes
