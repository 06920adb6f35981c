/*
 * Exercises the mixer without sound hardware: when voices end, which one gives way in a full
 * mixer, how decibel levels become gains, how a device opened late takes over, and how clips are
 * loaded and kept. Timing tests pass seconds to update() by hand on the null back end, so they do
 * not wait for real playback. Level and hand-over tests give the mixer a RecordingBackend that
 * writes into a map owned by the test, which is why that map is declared before the mixer and
 * outlives it. Where log lines matter, a LogCapture is opened before the call that should write
 * them.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "platform/engine/log.h"
#include "support/wav_file.h"

namespace wyr::audio {
namespace {

// Rounds the sample count instead of truncating it, so a product just under a whole number does
// not lose a sample. At the default rate, 1.0 s gives 1000 zeros, which keeps the clips tiny.
ClipPtr silence(double seconds, int rate = 1000) {
    auto c = std::make_shared<Clip>();
    c->name = "test";
    c->sampleRate = rate;
    c->samples.assign(static_cast<std::size_t>(std::lround(seconds * rate)), 0);
    return c;
}

// Null back end timing: a 1 s clip, advanced in 0.1 s frames, checked against when it should end.
TEST(MixerNullTiming, VoiceEndsAfterDurationOverPitch) {
    struct Case {
        float pitch;
        bool loop;
        double lastPlayingAt;  // still playing after this much time
        double endedBy;        // finished by this time (< 0: never)
    };
    // A clip lasts its length divided by the pitch: 1 s at pitch 2 takes 0.5 s, so it must still
    // play at 0.45 and be over by 0.55. The looping rows run for 10 s, many times the clip's
    // length.
    const Case cases[] = {
        {1.f, false, 0.95, 1.05}, {2.f, false, 0.45, 0.55}, {0.5f, false, 1.95, 2.05},
        {1.f, true, 10.0, -1.0},  {2.f, true, 10.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + (c.loop ? " loop" : ""));
        auto mixer = Mixer::openNull();
        const VoiceId v = mixer->play(silence(1.0), Group::SFX, 1.f, c.pitch, c.loop);
        ASSERT_NE(v, kNoVoice);
        double t = 0.0;
        // Takes whole 0.05 s steps while the next one still ends short of the checkpoint. The
        // condition keeps t below lastPlayingAt, so the remainder passed to the following update
        // is positive and lands on the checkpoint itself.
        for (; t + 0.05 < c.lastPlayingAt; t += 0.05) mixer->update(0.05);
        mixer->update(c.lastPlayingAt - t);
        EXPECT_TRUE(mixer->isPlaying(v));
        // A negative endedBy marks a looping row, for which there is no end to check.
        if (c.endedBy >= 0) {
            mixer->update(c.endedBy - c.lastPlayingAt);
            EXPECT_FALSE(mixer->isPlaying(v));
            EXPECT_EQ(mixer->playingCount(), 0);
        }
    }
}

TEST(MixerNullTiming, StopAndInvalidIds) {
    auto mixer = Mixer::openNull();
    const VoiceId a = mixer->play(silence(1.0), Group::SFX, 1.f, 1.f, false);
    const VoiceId b = mixer->play(silence(1.0), Group::Music, 1.f, 1.f, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(mixer->playingCount(), 2);
    mixer->stop(b);
    EXPECT_FALSE(mixer->isPlaying(b));
    EXPECT_TRUE(mixer->isPlaying(a));
    EXPECT_EQ(mixer->playingCount(), 1);
    // Unknown and empty ids are harmless.
    mixer->stop(kNoVoice);
    mixer->stop(12345);
    mixer->setVolume(kNoVoice, 0.5f);
    EXPECT_FALSE(mixer->isPlaying(kNoVoice));
    // Runs past the 1 s clip, so voice a ends by itself while b was ended by stop(). The ids of
    // both kinds of ended voice are then compared with the next one handed out.
    mixer->update(1.5);
    EXPECT_FALSE(mixer->isPlaying(a));
    // Ids are never reused, so a stale id cannot name a later voice.
    const VoiceId c = mixer->play(silence(1.0), Group::SFX, 1.f, 1.f, false);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // Asked again while c is playing: had c been given a's id, a would now read as playing.
    EXPECT_FALSE(mixer->isPlaying(a));
}

TEST(MixerNullTiming, FullMixerStealsOldestNonLoopingVoice) {
    auto mixer = Mixer::openNull();
    // No update is called in this test, so no time passes and a voice can only end by being
    // displaced.
    const auto clip = silence(5.0);
    // The loop is started first and is therefore the oldest voice of all. Its survival shows that
    // age alone does not decide; the oldest voice that does not loop goes instead.
    const VoiceId music = mixer->play(clip, Group::Music, 1.f, 1.f, true);
    std::vector<VoiceId> effects;
    for (int i = 0; i < kMaxVoices - 1; ++i) {
        effects.push_back(mixer->play(clip, Group::SFX, 1.f, 1.f, false));
    }
    EXPECT_EQ(mixer->playingCount(), kMaxVoices);
    const VoiceId extra = mixer->play(clip, Group::SFX, 1.f, 1.f, false);
    EXPECT_EQ(mixer->playingCount(), kMaxVoices);
    EXPECT_TRUE(mixer->isPlaying(music));
    EXPECT_FALSE(mixer->isPlaying(effects.front()));
    EXPECT_TRUE(mixer->isPlaying(effects[1]));
    EXPECT_TRUE(mixer->isPlaying(extra));
}

TEST(MixerLevels, DecibelsToGain) {
    // Gain is 10^(dB/20): -20 dB gives 0.1 and 6.0206 dB gives 2. At -80 dB and below the result
    // is zero, and 40 dB gives no more than 20 dB does.
    const std::pair<float, float> table[] = {
        {0.f, 1.f},   {-6.0206f, 0.5f}, {-20.f, 0.1f},  {-40.f, 0.01f}, {-79.9f, 1.0116e-4f},
        {-80.f, 0.f}, {-120.f, 0.f},    {6.0206f, 2.f}, {20.f, 10.f},   {40.f, 10.f},
    };
    for (auto [db, gain] : table) {
        // The tolerance is relative, a thousandth of the gain; the tiny constant keeps it above
        // zero for the rows whose gain is 0.
        EXPECT_NEAR(dbToGain(db), gain, gain * 1e-3f + 1e-9f) << db << " dB";
    }
    EXPECT_EQ(dbToGain(-80.f), 0.f);
}

// Records what the mixer asks of its back end.
class RecordingBackend final : public Backend {
  public:
    // The last gain and pitch the mixer sent for a voice; playing is set by start and cleared by
    // stop.
    struct Voice {
        float gain = 0;
        float pitch = 0;
        bool playing = false;
    };
    // Borrowed from the test. The mixer takes ownership of the back end, so this map is how the
    // test still sees what arrived there.
    std::map<VoiceId, Voice>* voices;
    explicit RecordingBackend(std::map<VoiceId, Voice>* v) : voices(v) {}
    std::string_view name() const override { return "recording"; }
    // Replaces whatever was recorded for the id and reports success. The clip and the loop flag
    // are not recorded.
    bool start(VoiceId id, const ClipPtr&, float pitch, bool, float gain) override {
        (*voices)[id] = {gain, pitch, true};
        return true;
    }
    // The index operator adds an entry for an unknown id, here and in setGain. A missing entry
    // therefore means that none of start, stop and setGain was called for that voice.
    void stop(VoiceId id) override { (*voices)[id].playing = false; }
    // Looks the id up with find so that merely asking does not add an entry to the map.
    bool isPlaying(VoiceId id) const override {
        auto it = voices->find(id);
        return it != voices->end() && it->second.playing;
    }
    void setGain(VoiceId id, float gain) override { (*voices)[id].gain = gain; }
    // Time has no effect here, so a recorded voice plays until it is stopped.
    void update(double) override {}
};

TEST(MixerLevels, GroupLevelTimesVoiceVolumeReachesPlayingVoices) {
    std::map<VoiceId, RecordingBackend::Voice> seen;
    Mixer mixer(std::make_unique<RecordingBackend>(&seen));
    const auto clip = silence(1.0);
    // -6.0206 dB is a factor of 0.5, so the effect played at volume 0.5 should arrive as 0.5 * 0.5
    // = 0.25. Music is still at its starting level and passes 0.8 through unchanged.
    ASSERT_TRUE(mixer.setFloat("SFX", -6.0206f));
    const VoiceId sfx = mixer.play(clip, Group::SFX, 0.5f, 1.f, false);
    const VoiceId music = mixer.play(clip, Group::Music, 0.8f, 1.f, true);
    EXPECT_NEAR(seen[sfx].gain, 0.25f, 1e-4f);
    EXPECT_NEAR(seen[music].gain, 0.8f, 1e-4f);

    ASSERT_TRUE(mixer.setFloat("Music", -80.f));
    EXPECT_EQ(seen[music].gain, 0.f);
    EXPECT_NEAR(seen[sfx].gain, 0.25f, 1e-4f);  // the other group is untouched

    mixer.setVolume(sfx, 2.f);  // clamped to 1
    EXPECT_NEAR(seen[sfx].gain, 0.5f, 1e-4f);
    // Bringing the group back from silence restores 0.8. The gain must be computed afresh from the
    // voice's own volume, since scaling the last gain of 0 could not recover it.
    ASSERT_TRUE(mixer.setFloat("Music", 0.f));
    EXPECT_NEAR(seen[music].gain, 0.8f, 1e-4f);

    // Pitch arrives clamped and rounded.
    const VoiceId fast = mixer.play(clip, Group::SFX, 1.f, 100.f, false);
    const VoiceId bad = mixer.play(clip, Group::SFX, 1.f, -1.f, false);
    EXPECT_EQ(seen[fast].pitch, 8.f);
    EXPECT_EQ(seen[bad].pitch, 1.f);
}

// The window's mixer: silent until the device opens on a worker after the first frame, then the
// voices that loop (music) move over and the short ones started before it (silent) end.
TEST(MixerAfterFirstFrame, OpensOnAWorkerAfterTheFirstUpdateAndTakesTheLoopsOver) {
    std::map<VoiceId, RecordingBackend::Voice> seen;
    // Atomic because the opener runs on a worker thread while the test thread reads the count.
    std::atomic<int> opened{0};
    Mixer mixer(std::function<std::unique_ptr<Backend>()>([&]() -> std::unique_ptr<Backend> {
        ++opened;
        return std::make_unique<RecordingBackend>(&seen);
    }));
    EXPECT_EQ(mixer.backendName(), "null");
    const auto clip = silence(5.0);
    const VoiceId music = mixer.play(clip, Group::Music, 0.8f, 1.5f, true);
    const VoiceId effect = mixer.play(clip, Group::SFX, 1.f, 1.f, false);
    mixer.update(1.0 / 60);  // the first frame: nothing opens yet
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(mixer.isPlaying(effect));
    // A real-time limit, so that a device that does not arrive fails the assertion below instead
    // of hanging the run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mixer.backendName() != "recording" && std::chrono::steady_clock::now() < until) {
        mixer.update(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(mixer.backendName(), "recording");
    EXPECT_EQ(opened, 1);
    // Checked before any indexing, because seen[music] would itself create the entry and hide a
    // voice that was not handed over.
    ASSERT_TRUE(seen.count(music));
    EXPECT_TRUE(seen[music].playing);
    EXPECT_NEAR(seen[music].gain, 0.8f, 1e-4f);
    // Compared through effectivePitch, as the mixer rounds the pitch before a back end gets it.
    EXPECT_EQ(seen[music].pitch, effectivePitch(1.5f));
    EXPECT_TRUE(mixer.isPlaying(music));
    EXPECT_FALSE(seen.count(effect));
    EXPECT_FALSE(mixer.isPlaying(effect));
    EXPECT_EQ(mixer.playingCount(), 1);
    // From now on everything goes to the device, levels included.
    const VoiceId later = mixer.play(clip, Group::SFX, 1.f, 1.f, false);
    EXPECT_TRUE(seen[later].playing);
    ASSERT_TRUE(mixer.setFloat("Music", -80.f));
    EXPECT_EQ(seen[music].gain, 0.f);
}

TEST(MixerAfterFirstFrame, WithoutADeviceItStaysSilentAndKeepsItsVoices) {
    std::atomic<bool> tried{false};
    Mixer mixer(std::function<std::unique_ptr<Backend>()>([&]() -> std::unique_ptr<Backend> {
        tried = true;
        return nullptr;
    }));
    const VoiceId music = mixer.play(silence(1.0), Group::Music, 1.f, 1.f, true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!tried && std::chrono::steady_clock::now() < until) {
        mixer.update(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(tried);
    // The flag is set before the opener returns, so the mixer may not have its null result yet.
    // These extra frames give it time to collect the result and react.
    for (int i = 0; i < 20; ++i) {
        mixer.update(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(mixer.backendName(), "null");
    EXPECT_TRUE(mixer.isPlaying(music));
}

TEST(MixerLevels, SetAndGetByName) {
    auto mixer = Mixer::openNull();
    struct Case {
        const char* param;
        float set;
        bool ok;
        float read;
    };
    // The rows share one mixer. Accepted levels are limited to the range from -80 to kMaxDb, names
    // are case-sensitive, and NAN is refused even for a known name.
    const Case cases[] = {
        {"SFX", -12.5f, true, -12.5f},  {"Music", -80.f, true, -80.f},
        {"Music", -200.f, true, -80.f}, {"SFX", 50.f, true, kMaxDb},
        {"SFX", 0.f, true, 0.f},        {"sfx", -3.f, false, 0.f},
        {"Master", -3.f, false, 0.f},   {"SFX", NAN, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + " " + std::to_string(c.set));
        LogCapture log;
        EXPECT_EQ(mixer->setFloat(c.param, c.set), c.ok);
        // A value outside the accepted range, so a getFloat that leaves db unwritten cannot pass
        // for a correct reading.
        float db = 999.f;
        // The NAN row is refused by setFloat but its name is valid, so reading it still succeeds.
        // Only the unknown names fail both calls.
        EXPECT_EQ(mixer->getFloat(c.param, db), c.ok || std::isnan(c.set));
        if (c.ok) {
            EXPECT_EQ(db, c.read);
        } else {
            EXPECT_FALSE(log.errors().empty());
        }
    }
    LogCapture log;
    float db = 0.f;
    EXPECT_FALSE(mixer->getFloat("Volume", db));
    EXPECT_TRUE(log.contains("audio: unknown mixer parameter 'Volume'"));
}

TEST(MixerClips, MissingOrUnreadableFileGivesSilentPlaceholderAndError) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wyr_audio_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string garbage = (dir / "garbage.wav").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(garbage) << "not a wave file at all";
    const std::string missing = (dir / "missing.wav").string();

    auto mixer = Mixer::openNull();
    for (const std::string& path : {missing, garbage}) {
        LogCapture log;
        const ClipPtr clip = mixer->loadClip(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->placeholder);
        // A length above zero gives the placeholder some time to play, which the isPlaying check
        // below relies on.
        EXPECT_GT(clip->duration(), 0.0);
        for (auto s : clip->samples) ASSERT_EQ(s, 0);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_TRUE(log.containsPrefix("audio: cannot load clip '" + path + "': ")) << path;
        // It plays like any clip, so callers need no special case.
        const VoiceId v = mixer->play(clip, Group::SFX, 1.f, 1.f, false);
        EXPECT_TRUE(mixer->isPlaying(v));
    }
    std::filesystem::remove_all(dir);
    LogCapture log;
    EXPECT_EQ(mixer->play(nullptr, Group::SFX, 1.f, 1.f, false), kNoVoice);
    EXPECT_TRUE(log.contains("audio: play called without a clip"));
}

TEST(MixerClips, LoadsCommittedEffect) {
    auto mixer = Mixer::openNull();
    LogCapture log;
    const std::string path = std::string(WYR_DEFAULT_ASSET_DIR) + "/audio/Money.wav";
    const ClipPtr clip = mixer->loadClip(path);
    EXPECT_FALSE(clip->placeholder);
    EXPECT_EQ(mixer->loadClip(path), clip);  // shared while alive
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_NEAR(clip->duration(), 0.4, 1e-3);
    EXPECT_TRUE(log.errors().empty());
}

// A 16-bit mono WAV of `frames` frames of silence, written to `file`.
void writeWav(const std::filesystem::path& file, std::uint32_t frames) {
    const std::vector<std::int16_t> zeros(frames, 0);
    testsupport::writeWav(file, zeros.data(), frames);
}

// Every scene makes its own sound manager: an effect the last scene let go of comes back as it
// was, not read again (its file gone, no error line); once clips loaded after it pass the kept
// amount it is let go of, and a missing file is an error again.
TEST(MixerClips, EffectsLetGoOfAreKeptForTheNextScene) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wyr_audio_kept_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string effect = (dir / "effect.wav").string();
    writeWav(effect, 4410);
    auto mixer = Mixer::openNull();
    // Only the bare address is kept: the returned ClipPtr dies with this statement, leaving the
    // mixer as the clip's remaining holder. The address is compared later, not followed.
    const Clip* first = mixer->loadClip(effect).get();
    std::filesystem::remove(effect);
    {
        LogCapture log;
        const ClipPtr again = mixer->loadClip(effect);
        EXPECT_EQ(again.get(), first);
        EXPECT_FALSE(again->placeholder);
        EXPECT_TRUE(log.errors().empty());
    }
    // Clips just under the size that is streamed, more of them than are kept together.
    const std::uint32_t frames = static_cast<std::uint32_t>(kStreamFromBytes / 2) - 100;
    // The condition counts the bytes loaded by earlier passes, so the loop ends once the total
    // exceeds kKeptBytes. With a limit of 10 and clips of 4 it would load three, 12 in all.
    for (std::size_t i = 0; i * frames * 2 <= Mixer::kKeptBytes; ++i) {
        const std::string big = (dir / ("big" + std::to_string(i) + ".wav")).string();
        writeWav(big, frames);
        ASSERT_FALSE(mixer->loadClip(big)->streamed());
    }
    LogCapture log;
    EXPECT_TRUE(mixer->loadClip(effect)->placeholder);
    EXPECT_EQ(log.errors().size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wyr::audio
