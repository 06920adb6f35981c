/*
 * Each source remembers the id of its latest voice and forwards play, stop and state queries to
 * the world's mixer, which is looked up again on each call.
 */
#include "platform/audio/audio_source.h"

namespace wyr {

WYR_NO_METHODS(AudioSource)

audio::Mixer* AudioSource::mixer() const {
    return world().service<audio::Mixer>();
}

void AudioSource::wake() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    audio::Mixer* m = mixer();
    if (!m) return;
    // A source holds one voice: the old one must stop before its id is overwritten.
    m->stop(voice_);
    voice_ = m->play(clip, group, volume, pitch, loop);
}

void AudioSource::stop() {
    if (audio::Mixer* m = mixer()) m->stop(voice_);
    voice_ = audio::kNoVoice;
}

bool AudioSource::isPlaying() const {
    audio::Mixer* m = mixer();
    return m && m->isPlaying(voice_);
}

void AudioSource::onDestroy() {
    stop();
}

void AudioSystem::step(World& world, double dt) {
    if (auto* m = world.service<audio::Mixer>()) m->update(dt);
}

}  // namespace wyr
