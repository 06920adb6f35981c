#pragma once
// Sound effects by name (each playback its own sound object), their haptic patterns, and the
// persistent background music.
//
// Scene wiring:
//  - SFXManager: `sounds` must hold every name the game plays; `AS_Template` builds an object with
//    a wyr::AudioSource (SFX group) and an AudioSourceScript whose `audiosrc` is that source (left
//    empty, it is taken from the same object; with no template such an object is made). Sound
//    objects become children of the manager, so a scene load ends them. `masterMixer` left null
//    is the world's wyr::audio::Mixer service. The world needs wyr::AudioSystem registered.
//  - bgMusic: on a root object that also carries the music wyr::AudioSource (Music group, clip,
//    loop, playOnAwake).
#include <set>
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
    wyr::audio::Mixer* masterMixer = nullptr;  // the world's mixer service; outlives every scene
    wyr::ObjectHandle temp;

    void PlaySoundEffect(const std::string& _soundName);
    void StopSoundEffect(const std::string& _soundName);
    void PlayHapticEffect(int hapticType);

  protected:
    void wake() override;

  private:
    SFXList* find(const std::string& name);
    std::set<std::string> warned_;  // names already reported missing
};

class AudioSourceScript : public wyr::Component {
    WYR_CLASS(AudioSourceScript)
  public:
    wyr::Ref<wyr::AudioSource> audiosrc;
    bool started = false;
    void init();

  protected:
    void wake() override;
    void update() override;
};

class bgMusic : public Singleton2<bgMusic> {
    WYR_CLASS(bgMusic)
  protected:
    void wake() override;
    void start() override;
};
