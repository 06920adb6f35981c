#pragma once
// The game-analytics service as the game reaches it: the current world's service, or nothing
// (events dropped silently).
#include "platform/engine/world.h"
#include "platform/services/analytics.h"

inline wyr::services::GameAnalytics* gameAnalytics() {
    wyr::World* w = wyr::World::current();
    return w ? w->service<wyr::services::GameAnalytics>() : nullptr;
}
