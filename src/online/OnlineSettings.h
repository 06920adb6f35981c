#pragma once
// The settings the online services take, in one place: the layered loading, the attribution
// token roles, the format checks done at start-up (problems name the setting, never its value:
// tokens are secrets) and the house ad network's tuning.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/settings.h"
#include "platform/remote_db/remote_db.h"
#include "platform/services/ad_mediation.h"

namespace online {

// The roles of the eleven attribution events; their tokens are "attribution.tokens.<role>".
inline constexpr std::array<std::string_view, 11> kEventTokenRoles{
    "startLevel",     "completeLevel", "startQuestion",   "endQuestion",
    "startMiniGame",  "endMiniGame",   "rewardedClicked", "adEndGameRevenue",
    "adInterRevenue", "adBoxRevenue",  "adSkinRevenue",
};
std::string tokenSetting(std::string_view role);

// What a revenue event's role stands for ("adInterRevenue" -> "interstitial"); empty for
// events without revenue.
std::string_view revenueKind(std::string_view role);

// Shipped defaults (assets/data/settings.json), then <dataDir>/wyr.json, then WYR_* variables,
// then flags "key=value" (from --set); later layers win. A flag without '=' is an error line and
// is skipped.
wyr::Settings loadSettings(const std::string& dataDir,
                           const std::vector<std::string>& setFlags = {});

// One line per malformed setting, naming it; empty when the service may start.
std::vector<std::string> attributionSettingProblems(const wyr::Settings& s);
std::vector<std::string> adSettingProblems(const wyr::Settings& s);

// A numeric setting within [low, high]; anything else (not a number, inf, nan, out of range) is
// one error line naming the setting, and the fallback.
double rangedSetting(const wyr::Settings& s, const std::string& key, double fallback, double low,
                     double high);

// The statistics client's settings: "stats", "redisSkipSeenDefaults" (true/false),
// "redisIncrement" (pipeline/function), "redisConnectTimeoutMs", "redisCommandTimeoutMs",
// "sqliteBusyTimeoutMs"; a bad value is an error line and the default.
void statisticsSettings(const wyr::Settings& s, wyr::remote_db::Settings& db);

// "ads.house.*", and the remote configuration file: "ads.remoteConfig", else
// <dataDir>/remote-config.json.
wyr::services::HouseAdSettings houseAdSettings(const wyr::Settings& s, const std::string& dataDir);

}  // namespace online
