#pragma once
// The map's question bubble; no behaviour of its own: the scene wires its tap to show the
// bonus pop-up (MapQuestionPopUp).
#include "platform/engine/world.h"

class MapQuestionButton : public wyr::Component {
    WYR_CLASS(MapQuestionButton)
};
