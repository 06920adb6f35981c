// The SDL back end against SDL's own drivers: "disk" writes the real mix to a file, so what a
// voice plays (level, pitch, silence) can be read back; a bad driver name proves the fallback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/engine/log.h"
#include "support/wav_file.h"

namespace wyr::audio {
namespace {

// Sets an environment variable for the scope, restoring the old value.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

ClipPtr sine(double hz, double seconds, double amplitude) {
    auto c = std::make_shared<Clip>();
    c->name = "sine";
    const int frames = static_cast<int>(std::lround(seconds * c->sampleRate));
    for (int i = 0; i < frames; ++i) {
        c->samples.push_back(static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / c->sampleRate))));
    }
    return c;
}

// The same sine as a 16-bit mono WAV file, loaded as a streamed clip.
ClipPtr streamedSine(const ClipPtr& sine, const std::filesystem::path& file) {
    testsupport::writeWav(file, sine->samples.data(),
                          static_cast<std::uint32_t>(sine->samples.size()));
    std::string why;
    ClipPtr clip = loadWav(file.string(), &why, 1000);
    EXPECT_TRUE(clip && clip->streamed()) << why;
    return clip;
}

struct Capture {
    bool diskDriver = false;
    std::vector<std::int16_t> left;  // left channel of the 44.1 kHz stereo mix
};

// Plays the clip on the disk driver until it ends, closes the device and reads the file back.
Capture playToDisk(const ClipPtr& clip, float sfxDb, float pitch, const std::string& file) {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file);
    Capture capture;
    {
        auto mixer = Mixer::open();
        if (mixer->backendName() != "sdl:disk") return capture;
        capture.diskDriver = true;
        mixer->setFloat("SFX", sfxDb);
        const VoiceId v = mixer->play(clip, Group::SFX, 1.f, pitch, false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mixer->isPlaying(v) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            mixer->update(0.01);
        }
        EXPECT_FALSE(mixer->isPlaying(v));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the last buffer out
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::int16_t l;
        std::memcpy(&l, &bytes[i], 2);
        capture.left.push_back(l);
    }
    return capture;
}

TEST(MixerSdlOutput, DiskDriverReceivesTheVoiceAtItsLevelAndPitch) {
    // Per process: other checkouts may run this test at the same moment.
    const auto dir =
        std::filesystem::temp_directory_path() / ("wyr_audio_disk_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const ClipPtr decoded = sine(441.0, 0.2, 20000.0);  // 8820 frames, 88 periods
    // Streamed at pitch 1; at another pitch it is decoded after all.
    const ClipPtr streamed = streamedSine(decoded, dir / "sine.wav");
    struct Case {
        float db;
        float pitch;
        double peak;  // expected peak of the output
        double hz;
        double frames;
    };
    const Case cases[] = {
        {0.f, 1.f, 20000.0, 441.0, 8820.0}, {-6.0206f, 1.f, 10000.0, 441.0, 8820.0},
        {0.f, 2.f, 20000.0, 882.0, 4410.0}, {0.f, 0.5f, 20000.0, 220.5, 17640.0},
        {kSilentDb, 1.f, 0.0, 0.0, 0.0},
    };
    int n = 0;
    for (const ClipPtr& clip : {decoded, streamed})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.db) + " dB, pitch " + std::to_string(c.pitch) +
                         (clip->streamed() ? ", streamed" : ""));
            const auto file = (dir / ("out" + std::to_string(n++) + ".raw")).string();
            const Capture cap = playToDisk(clip, c.db, c.pitch, file);
            if (!cap.diskDriver) GTEST_SKIP() << "this SDL build has no disk audio driver";
            ASSERT_FALSE(cap.left.empty());
            int peak = 0;
            std::size_t first = cap.left.size(), last = 0;
            for (std::size_t i = 0; i < cap.left.size(); ++i) {
                if (cap.left[i] == 0) continue;
                peak = std::max(peak, std::abs(static_cast<int>(cap.left[i])));
                first = std::min(first, i);
                last = i;
            }
            if (c.peak == 0.0) {
                EXPECT_EQ(peak, 0) << "a group at -80 dB must be silent";
                continue;
            }
            EXPECT_NEAR(peak, c.peak, c.peak * 0.03);
            const double span = static_cast<double>(last - first + 1);
            EXPECT_NEAR(span, c.frames, c.frames * 0.02 + 4);
            int crossings = 0;
            for (std::size_t i = first + 1; i <= last; ++i) {
                if ((cap.left[i - 1] < 0) != (cap.left[i] < 0)) ++crossings;
            }
            EXPECT_NEAR(crossings / 2.0 / (span / 44100.0), c.hz, c.hz * 0.03);
        }
    std::filesystem::remove_all(dir);
}

// SDL_mixer streams one file at a time: a second streamed voice is decoded and plays beside it,
// and stopping either leaves the other playing.
TEST(MixerSdlOutput, StreamedVoicesPlayTogetherAndStopAlone) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wyr_audio_streams_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = Mixer::open();
    ASSERT_EQ(mixer->backendName(), "sdl:dummy");
    const ClipPtr a = streamedSine(sine(441.0, 0.5, 1000.0), dir / "a.wav");
    const ClipPtr b = streamedSine(sine(882.0, 0.5, 1000.0), dir / "b.wav");
    const VoiceId first = mixer->play(a, Group::Music, 1.f, 1.f, true);
    const VoiceId second = mixer->play(b, Group::Music, 1.f, 1.f, true);
    EXPECT_TRUE(mixer->isPlaying(first));
    EXPECT_TRUE(mixer->isPlaying(second));
    mixer->stop(first);
    mixer->update(0.01);
    EXPECT_FALSE(mixer->isPlaying(first));
    EXPECT_TRUE(mixer->isPlaying(second));
    // The stream is free again: the next voice of a takes it.
    const VoiceId third = mixer->play(a, Group::Music, 1.f, 1.f, false);
    mixer->stop(second);
    mixer->update(0.01);
    EXPECT_TRUE(mixer->isPlaying(third));
    EXPECT_FALSE(mixer->isPlaying(second));
    mixer.reset();
    std::filesystem::remove_all(dir);
}

TEST(MixerSdlOutput, FallsBackToDummyDriverThenHonoursTheEnvironmentAgain) {
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
        LogCapture log;
        auto mixer = Mixer::open();
        EXPECT_EQ(mixer->backendName(), "sdl:dummy");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(log.containsPrefix("audio: no sound device (")) << log.lines()[0].text;
        // The device is real enough for voices to start and end.
        const VoiceId v = mixer->play(sine(441.0, 0.05, 1000.0), Group::SFX, 1.f, 1.f, false);
        EXPECT_TRUE(mixer->isPlaying(v));

        // SDL_mixer is process-wide: a second mixer runs silent instead of stealing the device.
        LogCapture second;
        auto other = Mixer::open();
        EXPECT_EQ(other->backendName(), "null");
        EXPECT_EQ(second.lines().size(), 1u);
    }
    // The forced dummy driver must not stick once the device is closed: the next open tries the
    // configured driver again (and falls back again).
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    LogCapture log;
    auto mixer = Mixer::open();
    EXPECT_TRUE(log.containsPrefix("audio: no sound device (")) << log.lines().at(0).text;
}

}  // namespace
}  // namespace wyr::audio
