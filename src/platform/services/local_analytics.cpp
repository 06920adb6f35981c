/*
 * Turns each analytics call into one JSON object and hands it to the event log, which adds the
 * time and session. Events are logged whether or not initialize() has run.
 */
#include "platform/services/local_analytics.h"

namespace wyr::services {

void LocalGameAnalytics::initialize() {
    // Set before the write, so repeated calls add no second "init" line.
    if (initialized_) return;
    initialized_ = true;
    log_.append({{"service", "analytics"}, {"type", "init"}});
}

void LocalGameAnalytics::progressionEvent(ProgressionStatus status, std::string_view first,
                                          std::string_view second) {
    nlohmann::json e{{"service", "analytics"},
                     {"type", "progression"},
                     {"status", std::string(toString(status))},
                     {"progression01", std::string(first)}};
    // An empty second part leaves the key out instead of writing an empty string.
    if (!second.empty()) e["progression02"] = std::string(second);
    log_.append(std::move(e));
}

void LocalGameAnalytics::adEvent(AdAction action, AdType type, std::string_view network,
                                 std::string_view placement) {
    log_.append({{"service", "analytics"},
                 {"type", "ad"},
                 {"action", std::string(toString(action))},
                 {"adType", std::string(toString(type))},
                 {"network", std::string(network)},
                 {"placement", std::string(placement)}});
}

}  // namespace wyr::services
