#pragma once
// Initialises the game-analytics service when its scene starts (the service keeps its own
// settings); nothing else. Without a service in the world it does nothing.
#include "platform/engine/world.h"

class GameAnalyticsStarter : public wyr::Component {
    WYR_CLASS(GameAnalyticsStarter)
  protected:
    void start() override;
};
