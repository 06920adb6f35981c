/*
 * Initialises the current world's game-analytics service on scene start, if there is one.
 */
#include "online/GameAnalyticsStarter.h"

#include "online/Analytics.h"

WYR_NO_METHODS(GameAnalyticsStarter)

void GameAnalyticsStarter::start() {
    if (auto* analytics = gameAnalytics()) analytics->initialize();
}
