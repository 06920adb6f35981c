#pragma once
// A decorative question button of the map; it has no behaviour of its own.
#include "platform/engine/world.h"

class MapQuestionButton : public wyr::Component {
    WYR_CLASS(MapQuestionButton)
};
