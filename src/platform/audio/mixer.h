#pragma once
// The game's one audio mixer: voices playing clips in two groups (effects and music) whose levels
// are exposed in decibels. Behind it sits an SDL2_mixer back end, or a null back end that keeps
// time without sound (tests, --headless, machines without a sound device). Main thread only.
//
//   auto mixer = wyr::audio::Mixer::open();                 // never fails
//   auto coin = mixer->loadClip(assets + "/audio/Money.wav");
//   VoiceId v = mixer->play(coin, Group::SFX, 1.f, 1.f, false);
//   mixer->setFloat("Music", -80.f);                        // mute the music
//   each frame: mixer->update(dt);
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/clip.h"

namespace wyr::audio {

enum class Group { SFX, Music };

// Names a playing voice. Ids are never reused; 0 names no voice, and every call accepts it.
using VoiceId = std::uint64_t;
inline constexpr VoiceId kNoVoice = 0;

// At most this many voices sound at once; starting one more stops the oldest non-looping voice
// (the oldest looping one only when every voice loops).
inline constexpr int kMaxVoices = 64;

// Group levels in decibels: 0 is the level the sounds were made at, -80 (and below) is silence.
inline constexpr float kSilentDb = -80.f;
inline constexpr float kMaxDb = 20.f;
float dbToGain(float db);  // 10^(db/20); <= -80 gives exactly 0

// Where the voices actually go. The Mixer decides what plays, at which gain (voice volume times
// group gain, linear, may exceed 1) and pitch (already effectivePitch); a back end only obeys.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::string_view name() const = 0;
    // False when the voice cannot start (it then counts as finished).
    virtual bool start(VoiceId id, const ClipPtr& clip, float pitch, bool loop, float gain) = 0;
    virtual void stop(VoiceId id) = 0;
    virtual bool isPlaying(VoiceId id) const = 0;
    virtual void setGain(VoiceId id, float gain) = 0;
    virtual void update(double dt) = 0;
};

// Keeps time only: a voice ends once update() has advanced duration / pitch seconds past its
// start; a looping voice never ends.
std::unique_ptr<Backend> makeNullBackend();

class Mixer {
  public:
    // Opens the sound device through SDL2_mixer (44.1 kHz stereo, kMaxVoices channels). If that
    // fails, retries with SDL's dummy driver; if that fails too, or SDL2_mixer cannot be loaded,
    // runs silent on the null back end. Never fails; one log line says which back end runs. Only
    // one SDL mixer can be open at a time; a second open() runs silent.
    static std::unique_ptr<Mixer> open();
    // The window's: what open() does, on a worker started by the second update() (after the
    // first frame), so neither SDL2_mixer (loaded at run time, not linked) nor the device is on
    // the way to the first frame. Until then it runs on the null back end; the update that finds
    // the device open moves over to it: looping voices carry on there, the others (begun
    // silent) end. The one log line comes when the device is open (or is not).
    static std::unique_ptr<Mixer> openAfterFirstFrame();
    static std::unique_ptr<Mixer> openNull();  // tests and --headless
    explicit Mixer(std::unique_ptr<Backend> backend);
    // On the null back end until `later` (run on a worker from the second update()) returns the
    // one to move to; a null result keeps the null back end.
    explicit Mixer(std::function<std::unique_ptr<Backend>()> later);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::string_view backendName() const { return backend_->name(); }

    // Missing or unreadable: an error line naming the file, and the silent placeholder (never
    // null). While a loaded clip is alive, loading the same path again returns it; the decoded
    // clips loaded last (up to kKeptBytes of samples) are kept alive for that.
    ClipPtr loadClip(const std::string& path);
    static constexpr std::size_t kKeptBytes = 4u << 20;

    // Group levels by name, "SFX" or "Music", in dB, clamped to [kSilentDb, kMaxDb]; a change
    // reaches the voices already playing. Unknown name or non-finite value: error line, false.
    bool setFloat(std::string_view param, float db);
    bool getFloat(std::string_view param, float& db) const;

    // volume is clamped to [0, 1]; pitch goes through effectivePitch and really changes the
    // pitch, so the voice lasts duration / pitch. A null clip is an error line and kNoVoice.
    VoiceId play(const ClipPtr& clip, Group group, float volume, float pitch, bool loop);
    void stop(VoiceId id);
    bool isPlaying(VoiceId id) const;
    void setVolume(VoiceId id, float volume);

    // Once per frame: advances the null back end's clock, forgets finished voices and moves to
    // a back end opened after the first frame once it is there.
    void update(double dt);
    int playingCount() const;

  private:
    struct Voice {
        ClipPtr clip;  // keeps the samples alive while the back end plays them
        Group group;
        float volume;
        bool loop;
        float pitch;  // effective
    };
    float gainOf(const Voice& v) const;
    void moveTo(std::unique_ptr<Backend> backend);
    void forgetFinished();
    void makeRoom();

    std::unique_ptr<Backend> backend_;
    std::function<std::unique_ptr<Backend>()> later_;  // not started yet
    std::future<std::unique_ptr<Backend>> coming_;      // started, not taken yet
    int updates_ = 0;
    std::map<VoiceId, Voice> voices_;  // ordered by id, i.e. oldest first
    std::map<std::string, std::weak_ptr<const Clip>, std::less<>> loaded_;
    // Every scene makes its own sound manager: decoding its effects again when the last scene's
    // had let go of them took 0.3 ms of the scene's first frame. Oldest first.
    std::vector<ClipPtr> kept_;
    void keep(const ClipPtr& clip);
    VoiceId nextId_ = 1;
    float sfxDb_ = 0.f;
    float musicDb_ = 0.f;
};

}  // namespace wyr::audio
