#include "app/services.h"

#include "platform/audio/audio_source.h"

namespace app {

GameServices GameServices::create(const std::string& dataDir, bool withSound,
                                  const std::vector<std::string>& setFlags) {
    GameServices s;
    s.dataDir = dataDir;
    s.store = wyr::openSqliteStore(dataDir + "/progress.sqlite");
    s.mixer = withSound ? wyr::audio::Mixer::open() : wyr::audio::Mixer::openNull();
    s.haptics = std::make_unique<wyr::services::RecordingHaptics>();
    s.online = OnlineServices::create(dataDir, setFlags);
    return s;
}

void GameServices::install(wyr::World& world) {
    world.setService<wyr::KeyValueStore>(store.get());
    world.setService<wyr::audio::Mixer>(mixer.get());
    world.setService<wyr::services::Haptics>(haptics.get());
    world.system<wyr::AudioSystem>();  // steps the mixer every frame
    online.install(world);
}

}  // namespace app
