#pragma once
// Sound effects by name (each playback its own sound object), their haptic patterns, and the
// persistent background music.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/audio/audio_source.h"

struct SFXList {
    std::string soundName;
    wyr::audio::ClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool isVibrating = false;
    int hapticType = 9;  // 0 selection .. 9 none
    wyr::Ref<wyr::AudioSource> source;
};

class SFXManager : public Singleton<SFXManager> {
    WYR_CLASS(SFXManager)
public:
    std::vector<SFXList> sounds;
    wyr::World::Template AS_Template;
    wyr::audio::Mixer* masterMixer = nullptr;
    wyr::ObjectHandle temp;

    void PlaySoundEffect(const std::string& _soundName);
    void StopSoundEffect(const std::string& _soundName);
    void PlayHapticEffect(int hapticType);
};

class AudioSourceScript : public wyr::Component {
    WYR_CLASS(AudioSourceScript)
public:
    wyr::Ref<wyr::AudioSource> audiosrc;
    bool started = false;
    void init();

protected:
    void update() override;
};

class bgMusic : public Singleton2<bgMusic> {
    WYR_CLASS(bgMusic)
protected:
    void start() override;
};
