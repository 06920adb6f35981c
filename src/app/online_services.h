#pragma once
// The online services of a run: settings, event log, game analytics, attribution and the house ad
// network, made from the layered settings and the data directory. Tokens and ids are checked
// first; a service whose settings are malformed is left out with an error line naming the
// setting (never its value) and the game plays on without it.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/settings.h"
#include "platform/engine/world.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/attribution.h"
#include "platform/services/event_log.h"
#include "platform/services/local_analytics.h"

namespace app {

struct OnlineServices {
    std::unique_ptr<wyr::Settings> settings;
    std::unique_ptr<wyr::services::EventLog> events;  // <data dir>/events.jsonl
    std::unique_ptr<wyr::services::LocalGameAnalytics> analytics;
    std::unique_ptr<wyr::services::LocalAttribution> attribution;  // null: settings malformed
    std::unique_ptr<wyr::services::HouseAdMediation> ads;          // null: settings malformed

    // setFlags: the "key=value" values of --set flags.
    static OnlineServices create(const std::string& dataDir,
                                 const std::vector<std::string>& setFlags = {});
    // Sets the settings and every service made on the world and steps them each frame; call
    // before the first scene loads.
    void install(wyr::World& world) const;
};

// Takes every "--set key=value" (and "--set=key=value") out of argv, so the rest of the command
// line parses as before; returns the values in order.
std::vector<std::string> takeSetFlags(int& argc, char** argv);

}  // namespace app
