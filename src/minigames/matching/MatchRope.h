#pragma once
// Kept on the line object of the matching scene; it has no behaviour.
#include "platform/engine/world.h"

class MatchRope : public wyr::Component {
    WYR_CLASS(MatchRope)
};
