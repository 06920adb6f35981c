#pragma once
// The services the game reaches through the world (world.service<T>()), made and owned in one
// place for every run mode. Add new services here: a member, its making in create(), its
// setService in install().
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/online_services.h"
#include "platform/audio/mixer.h"
#include "platform/engine/world.h"
#include "platform/services/haptics.h"
#include "platform/store/key_value_store.h"

namespace app {

struct GameServices {
    std::string dataDir;
    std::unique_ptr<wyr::KeyValueStore> store;        // <data dir>/progress.sqlite
    std::unique_ptr<wyr::audio::Mixer> mixer;         // the sound device, or silent
    std::unique_ptr<wyr::services::Haptics> haptics;  // desktop: records and logs patterns
    OnlineServices online;                            // settings, analytics, attribution, ads
    // The answer-statistics database client is process-wide (remote_db's default instance):
    // configured from the "stats" setting in create(), drained and stopped with this object.
    struct StatsClient {
        bool configured = false;
        StatsClient() = default;
        StatsClient(StatsClient&& o) noexcept : configured(std::exchange(o.configured, false)) {}
        StatsClient& operator=(StatsClient&& o) noexcept;
        ~StatsClient();
    } stats;

    // withSound: the sound device, opened after the window's first frame; false: the null mixer
    // (headless, scripts, screenshots). setFlags: the values of --set key=value flags.
    static GameServices create(const std::string& dataDir, bool withSound,
                               const std::vector<std::string>& setFlags);
    // Sets every service on the world; call before the first scene loads.
    void install(wyr::World& world);
};

}  // namespace app
