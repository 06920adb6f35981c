/*
 * Builds the layered settings and turns them into checked values for attribution, ads and the
 * statistics client. loadSettings comes first; the other readers take the Settings it returns and
 * do not change it. The two problem lists are returned to the caller without logging, while the
 * numeric and choice readers log an error themselves and keep a default.
 */
#include "online/OnlineSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>

#include "platform/engine/assets.h"
#include "platform/engine/log.h"

namespace online {

namespace {

// Streaming drops trailing zeros: 0.5 prints as 0.5, where std::to_string would give 0.500000.
std::string shortNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

using wyr::services::isToken;
using wyr::services::isUuid;

std::string tokenSetting(std::string_view role) {
    return "attribution.tokens." + std::string(role);
}

// The views point at string literals, so they stay valid however long the caller keeps them.
std::string_view revenueKind(std::string_view role) {
    if (role == "adEndGameRevenue") return "rewarded video";
    if (role == "adInterRevenue") return "interstitial";
    if (role == "adBoxRevenue") return "box video";
    if (role == "adSkinRevenue") return "skin video";
    return {};
}

wyr::Settings loadSettings(const std::string& dataDir, const std::vector<std::string>& setFlags) {
    wyr::Settings s;
    s.loadFile(wyr::assetPath("data/settings.json"));
    // With an empty dataDir the path would become "/wyr.json" at the file system root, so this
    // layer is skipped.
    if (!dataDir.empty()) s.loadFile(dataDir + "/wyr.json");
    // The environment may set every key the files know, and the optional ones.
    std::vector<std::string> keys = s.keys();
    // loadEnvironment gets an explicit key list, so an optional setting absent from the files must
    // be named here before a variable can reach it. The search keeps a key that a file does hold
    // from being listed twice.
    for (const char* optional :
         {"ads.remoteConfig", "redisSkipSeenDefaults", "redisIncrement", "redisConnectTimeoutMs",
          "redisCommandTimeoutMs", "sqliteBusyTimeoutMs"})
        if (std::find(keys.begin(), keys.end(), optional) == keys.end())
            keys.emplace_back(optional);
    s.loadEnvironment(keys);
    for (const std::string& flag : setFlags) {
        // Splits at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets a to an empty value.
        // "=x" has no key and is refused.
        auto eq = flag.find('=');
        if (eq == std::string::npos || eq == 0) {
            // The flag is not echoed, because it may hold a token.
            wyr::log::error("--set needs key=value; one flag is ignored");
            continue;
        }
        s.set(flag.substr(0, eq), flag.substr(eq + 1));
    }
    return s;
}

std::vector<std::string> attributionSettingProblems(const wyr::Settings& s) {
    std::vector<std::string> out;
    if (!isToken(s.get("attribution.appToken"), 12))
        out.push_back(
            "Setting attribution.appToken is not a 12-character token of lower-case letters and "
            "digits");
    std::map<std::string, std::string> byToken;  // token -> first setting holding it
    for (std::string_view role : kEventTokenRoles) {
        std::string key = tokenSetting(role);
        std::string token = s.get(key);
        if (!isToken(token, 6)) {
            out.push_back("Setting " + key +
                          " is not a 6-character token of lower-case letters and digits");
            // A malformed token stays out of the map, so two empty ones give two format lines and
            // no line about repetition.
            continue;
        }
        // emplace leaves an existing entry alone, so a third setting with the same token is also
        // reported against the first.
        auto [it, fresh] = byToken.emplace(token, key);
        if (!fresh) out.push_back("Setting " + key + " repeats the token of " + it->second);
    }
    return out;
}

std::vector<std::string> adSettingProblems(const wyr::Settings& s) {
    std::vector<std::string> out;
    for (const char* key : {"ads.applicationId", "ads.interstitialZoneId", "ads.rewardedZoneId"})
        if (!isUuid(s.get(key)))
            out.push_back(std::string("Setting ") + key +
                          " is not an id of 8-4-4-4-12 hexadecimal digits");
    return out;
}

double rangedSetting(const wyr::Settings& s, const std::string& key, double fallback, double low,
                     double high) {
    // An absent setting is normal and returns the fallback silently; only a present but unusable
    // one is logged.
    std::optional<std::string> text = s.find(key);
    if (!text) return fallback;
    // NaN stands for text that is not a number. It fails isfinite below, so bad text shares the
    // error path with infinities and values out of range. Both bounds are allowed: for a range of
    // 0 to 1, "1" passes and "1.5" gives the fallback.
    const double none = std::numeric_limits<double>::quiet_NaN();
    const double v = s.getDouble(key, none);
    if (std::isfinite(v) && v >= low && v <= high) return v;
    wyr::log::error("Setting " + key + " is not a number from " + shortNumber(low) + " to " +
                    shortNumber(high) + "; the default " + shortNumber(fallback) + " applies");
    return fallback;
}

// db is read as well as written: its values on entry are the defaults kept when a setting is
// absent or bad.
void statisticsSettings(const wyr::Settings& s, wyr::remote_db::Settings& db) {
    db.stats = s.get("stats", "sqlite");
    if (auto skip = s.find("redisSkipSeenDefaults")) {
        // The match is exact, so "True" or "1" is refused.
        if (*skip == "true" || *skip == "false") {
            db.redisSkipSeenDefaults = *skip == "true";
        } else {
            wyr::log::error("Setting redisSkipSeenDefaults is not true or false; it stays true");
        }
    }
    if (auto mode = s.find("redisIncrement")) {
        if (*mode == "pipeline" || *mode == "function") {
            db.redisIncrement = *mode == "function" ? wyr::remote_db::RedisIncrement::Function
                                                    : wyr::remote_db::RedisIncrement::Pipeline;
        } else {
            wyr::log::error(
                "Setting redisIncrement is not pipeline or function; it stays pipeline");
        }
    }
    // The cast cuts off fractions, 250.7 becoming 250. The lower bound of 1 is checked before it,
    // so the result cannot be 0.
    db.connectTimeoutMs =
        static_cast<int>(rangedSetting(s, "redisConnectTimeoutMs", db.connectTimeoutMs, 1, 60000));
    db.commandTimeoutMs =
        static_cast<int>(rangedSetting(s, "redisCommandTimeoutMs", db.commandTimeoutMs, 1, 60000));
    // Zero is allowed here, unlike the two timeouts above.
    db.busyTimeoutMs =
        static_cast<int>(rangedSetting(s, "sqliteBusyTimeoutMs", db.busyTimeoutMs, 0, 60000));
}

wyr::services::HouseAdSettings houseAdSettings(const wyr::Settings& s, const std::string& dataDir) {
    // The struct's own initial values serve as the fallbacks below.
    wyr::services::HouseAdSettings h;
    h.fillRate = rangedSetting(s, "ads.house.fillRate", h.fillRate, 0, 1);
    h.ecpm = rangedSetting(s, "ads.house.ecpm", h.ecpm, 0, 1000);
    h.fillDelay = rangedSetting(s, "ads.house.fillDelay", h.fillDelay, 0, 60);
    h.interstitialCountdown =
        rangedSetting(s, "ads.house.interstitialCountdown", h.interstitialCountdown, 0, 60);
    h.rewardedSeconds = rangedSetting(s, "ads.house.rewardedSeconds", h.rewardedSeconds, 0, 300);
    h.remoteConfigPath = s.get("ads.remoteConfig");
    // An explicit path wins; with neither a setting nor a dataDir the path stays empty.
    if (h.remoteConfigPath.empty() && !dataDir.empty())
        h.remoteConfigPath = dataDir + "/remote-config.json";
    return h;
}

}  // namespace online
