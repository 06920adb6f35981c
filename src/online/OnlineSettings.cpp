#include "online/OnlineSettings.h"

#include <algorithm>
#include <map>

#include "platform/engine/assets.h"
#include "platform/engine/log.h"

namespace online {

using wyr::services::isToken;
using wyr::services::isUuid;

std::string tokenSetting(std::string_view role) {
    return "attribution.tokens." + std::string(role);
}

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
    if (!dataDir.empty()) s.loadFile(dataDir + "/wyr.json");
    // The environment may set every key the files know, and the optional ones.
    std::vector<std::string> keys = s.keys();
    for (const char* optional : {"ads.remoteConfig"})
        if (std::find(keys.begin(), keys.end(), optional) == keys.end())
            keys.emplace_back(optional);
    s.loadEnvironment(keys);
    for (const std::string& flag : setFlags) {
        auto eq = flag.find('=');
        if (eq == std::string::npos || eq == 0) {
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
            continue;
        }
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

wyr::services::HouseAdSettings houseAdSettings(const wyr::Settings& s, const std::string& dataDir) {
    wyr::services::HouseAdSettings h;
    auto positive = [&](const char* key, double fallback) {
        double v = s.getDouble(key, fallback);
        return v >= 0 ? v : fallback;
    };
    h.fillRate = std::clamp(s.getDouble("ads.house.fillRate", h.fillRate), 0.0, 1.0);
    h.ecpm = positive("ads.house.ecpm", h.ecpm);
    h.fillDelay = positive("ads.house.fillDelay", h.fillDelay);
    h.interstitialCountdown = positive("ads.house.interstitialCountdown", h.interstitialCountdown);
    h.rewardedSeconds = positive("ads.house.rewardedSeconds", h.rewardedSeconds);
    h.remoteConfigPath = s.get("ads.remoteConfig");
    if (h.remoteConfigPath.empty() && !dataDir.empty())
        h.remoteConfigPath = dataDir + "/remote-config.json";
    return h;
}

}  // namespace online
