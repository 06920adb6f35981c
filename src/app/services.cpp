#include "app/services.h"

#include "online/OnlineSettings.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/remote_db/remote_db.h"

namespace app {

GameServices GameServices::create(const std::string& dataDir, bool withSound,
                                  const std::vector<std::string>& setFlags) {
    GameServices s;
    s.dataDir = dataDir;
    s.store = wyr::openSqliteStore(dataDir + "/progress.sqlite");
    s.mixer =
        withSound ? wyr::audio::Mixer::openAfterFirstFrame() : wyr::audio::Mixer::openNull();
    s.haptics = std::make_unique<wyr::services::RecordingHaptics>();
    s.online = OnlineServices::create(dataDir, setFlags);

    // Statistics back end: shipped default, <data dir>/wyr.json, WYR_STATS, then --stats/--set.
    wyr::remote_db::Settings db;
    if (s.online.settings) online::statisticsSettings(*s.online.settings, db);
    db.dataDirectory = dataDir;
    // Whether the redis:// address is a proxy over several servers: auto (asked on connect),
    // true or false.
    const std::string proxy =
        s.online.settings ? s.online.settings->get("statsProxy", "auto") : "auto";
    if (auto parsed = wyr::remote_db::parseRedisProxy(proxy)) {
        db.redisProxy = *parsed;
    } else {
        wyr::log::error("Setting statsProxy is not auto, true or false; auto is used");
    }
    if (auto problem = wyr::remote_db::configure(db)) {
        // No secret in it: the client never quotes a password.
        wyr::log::error("Database Error: " + *problem);
    }
    wyr::log::info("statistics: " + wyr::remote_db::redactedSetting(db.stats));
    s.stats.configured = true;
    return s;
}

GameServices::StatsClient& GameServices::StatsClient::operator=(StatsClient&& o) noexcept {
    if (this != &o) {
        if (configured) wyr::remote_db::shutdown();
        configured = std::exchange(o.configured, false);
    }
    return *this;
}

GameServices::StatsClient::~StatsClient() {
    if (configured) wyr::remote_db::shutdown();
}

void GameServices::install(wyr::World& world) {
    world.setService<wyr::KeyValueStore>(store.get());
    world.setService<wyr::audio::Mixer>(mixer.get());
    world.setService<wyr::services::Haptics>(haptics.get());
    world.system<wyr::AudioSystem>();  // steps the mixer every frame
    online.install(world);
}

}  // namespace app
