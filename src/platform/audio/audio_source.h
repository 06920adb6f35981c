#pragma once
// An audio source on an object: clip, volume, pitch, loop, play, stop, is playing. It plays
// through the world's mixer service (none: silent, and never "playing"). Stops with its object.
#include "platform/audio/mixer.h"
#include "platform/engine/world.h"

namespace wyr {

class AudioSource : public Component {
    WYR_CLASS(AudioSource)
  public:
    audio::ClipPtr clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    audio::Group group = audio::Group::SFX;

    void play();
    void stop();
    bool isPlaying() const;
    audio::Mixer* mixer() const;

  protected:
    void wake() override;
    void onDestroy() override;

  private:
    audio::VoiceId voice_ = audio::kNoVoice;
};

// Steps the world's mixer once per frame (end of the frame, after the game started sounds).
class AudioSystem final : public System {
  public:
    Phase phase() const override { return Phase::Late; }
    void step(World& world, double dt) override;
};

}  // namespace wyr
