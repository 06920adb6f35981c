/*
 * Builds the online services from the settings and registers them with a world. Analytics,
 * attribution and ads share one event log, so it is created before them. takeSetFlags supplies the
 * overrides that create passes to the settings loader.
 */
#include "app/online_services.h"

#include <string_view>

#include "online/OnlineSettings.h"
#include "platform/engine/log.h"

namespace app {

using namespace wyr::services;

OnlineServices OnlineServices::create(const std::string& dataDir,
                                      const std::vector<std::string>& setFlags) {
    OnlineServices o;
    o.settings = std::make_unique<wyr::Settings>(online::loadSettings(dataDir, setFlags));
    o.events = std::make_unique<EventLog>(dataDir + "/events.jsonl");
    o.analytics = std::make_unique<LocalGameAnalytics>(*o.events);

    // A settings problem leaves attribution null and start-up goes on; ads are judged separately
    // below.
    auto problems = online::attributionSettingProblems(*o.settings);
    for (const auto& p : problems) wyr::log::error(p + "; attribution is off");
    if (problems.empty()) o.attribution = std::make_unique<LocalAttribution>(*o.events, dataDir);

    problems = online::adSettingProblems(*o.settings);
    for (const auto& p : problems) wyr::log::error(p + "; ads are off");
    if (problems.empty())
        o.ads = std::make_unique<HouseAdMediation>(*o.events,
                                                   online::houseAdSettings(*o.settings, dataDir));
    return o;
}

// The world receives raw pointers, so this object must outlive the world's use of them. A service
// left null is not registered.
void OnlineServices::install(wyr::World& world) const {
    world.setService<wyr::Settings>(settings.get());
    world.setService<GameAnalytics>(analytics.get());
    if (attribution) world.setService<Attribution>(attribution.get());
    if (ads) world.setService<AdMediation>(ads.get());
    world.system<ServicesSystem>();
}

// Compacts argv in place: "wyr --set a=1 --stats x --headless" returns "a=1" and "stats=x" and
// leaves "wyr --headless" with argc 2. A last "--set" or "--stats" without a value stays in argv.
std::vector<std::string> takeSetFlags(int& argc, char** argv) {
    std::vector<std::string> values;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--set" && i + 1 < argc) {
            values.emplace_back(argv[++i]);
        } else if (a.starts_with("--set=")) {
            values.emplace_back(a.substr(6));
        } else if (a == "--stats" && i + 1 < argc) {  // the statistics back end, a setting too
            values.emplace_back("stats=" + std::string(argv[++i]));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Keeps the list null-terminated at its new, possibly shorter, length.
    argv[argc] = nullptr;
    return values;
}

}  // namespace app
