/*
 * Checks how clips are prepared for playback: a requested pitch is first brought to a usable
 * value, samples are then resampled by linear interpolation at that pitch, and WAV files are
 * either decoded into memory or left on disk for streaming. The pitch tests work on plain values
 * and a small ramp, while the load test writes its own WAV files and finishes with the game's
 * music loop.
 */
#include "platform/audio/clip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace wyr::audio {
namespace {

TEST(ClipPitch, EffectivePitchClampsAndRoundsToFiveCents) {
    // Finite positive pitches are held between 0.125 and 8, three octaves either way. Zero,
    // negative, NaN and infinite values fall back to 1, so infinity doesn't become 8.
    const std::pair<float, float> table[] = {
        {1.f, 1.f},
        {2.f, 2.f},
        {0.5f, 0.5f},
        {0.125f, 0.125f},
        {0.01f, 0.125f},
        {100.f, 8.f},
        {0.f, 1.f},
        {-2.f, 1.f},
        {NAN, 1.f},
        {INFINITY, 1.f},
        {1.0012f, 1.f},         // 2 cents rounds to 0
        {1.0035f, 1.0028922f},  // 6 cents rounds to 5
    };
    for (auto [in, out] : table) EXPECT_NEAR(effectivePitch(in), out, 1e-6f) << in;
}

TEST(ClipPitch, ResampleInterpolatesAndScalesLength) {
    Clip ramp;
    ramp.channels = 2;
    // The opposite slopes expose mixed channels: interpolation must go between frames, two samples
    // apart, not between neighbouring samples.
    for (int i = 0; i < 9; ++i) {  // left rises by 100, right falls by 100
        ramp.samples.push_back(static_cast<std::int16_t>(i * 100));
        ramp.samples.push_back(static_cast<std::int16_t>(-i * 100));
    }
    const auto same = resampleForPitch(ramp, 1.f);
    EXPECT_EQ(same, ramp.samples);

    const auto fast = resampleForPitch(ramp, 2.f);  // frames 0, 2, 4, 6, 8
    const std::vector<std::int16_t> fastWant = {0, 0, 200, -200, 400, -400, 600, -600, 800, -800};
    EXPECT_EQ(fast, fastWant);

    // Output stops at the last source frame, position 8, so half speed gives 8 / 0.5 + 1 = 17
    // frames, not 18.
    const auto slow = resampleForPitch(ramp, 0.5f);  // 17 frames, midpoints between
    ASSERT_EQ(slow.size(), 17u * 2);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(slow[i * 2], i * 50);
        EXPECT_EQ(slow[i * 2 + 1], -i * 50);
    }
    // The next position would be 9, past the last frame. Index 2 is the left sample of output
    // frame 1, at 1.5 and so 150; index 10 is that of frame 5, at 7.5 and so 750.
    const auto odd = resampleForPitch(ramp, 1.5f);  // positions 0, 1.5, 3, 4.5, 6, 7.5
    ASSERT_EQ(odd.size(), 6u * 2);
    EXPECT_EQ(odd[2], 150);
    EXPECT_EQ(odd[10], 750);
}

// Long plain-PCM files are streamed: only the header is read. Everything else is decoded.
TEST(ClipLoad, LongPlainPcmStreamsOthersDecode) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wyr_clip_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The expected frames are bytes / (channels * bits / 8), so 4000 bytes of 16-bit stereo make
    // 1000. The fourth case differs from the first just in its higher limit, which makes it
    // decode.
    struct Case {
        int format, channels, bits;
        std::uint32_t bytes;
        std::size_t streamFrom;
        bool streamed;
        std::size_t frames;
    } cases[] = {
        {1, 1, 16, 4000, 1000, true, 2000},  {1, 2, 8, 4000, 1000, true, 2000},
        {1, 2, 16, 4000, 1000, true, 1000},  {1, 1, 16, 4000, 8000, false, 2000},
        {3, 1, 32, 4000, 1000, false, 1000},  // float: decoded, whatever its length
    };
    int n = 0;
    for (const Case& c : cases) {
        const auto path = (dir / ("c" + std::to_string(n++) + ".wav")).string();
        {
            // The inner scope closes the stream, so the whole file is written out before loadWav
            // opens it.
            std::ofstream out(path, std::ios::binary);
            // Both helpers write the host's byte order, which matches WAV's little-endian fields
            // on a little-endian machine.
            auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
            auto u16 = [&](int v) {
                auto w = static_cast<std::uint16_t>(v);
                out.write(reinterpret_cast<const char*>(&w), 2);
            };
            const int block = c.channels * c.bits / 8;
            out.write("RIFF", 4);
            // The RIFF size leaves out its own first 8 bytes: 36 for WAVE, the format chunk and
            // the data header, 12 for the LIST chunk, then the samples, 4048 here.
            u32(36 + 12 + c.bytes);
            out.write("WAVE", 4);
            out.write("LIST", 4);  // a chunk before the format, to be skipped
            u32(4);
            out.write("INFO", 4);
            out.write("fmt ", 4);
            u32(16);
            u16(c.format);
            u16(c.channels);
            u32(22050);
            u32(static_cast<std::uint32_t>(22050 * block));
            u16(block);
            u16(c.bits);
            out.write("data", 4);
            u32(c.bytes);
            // 8-bit PCM is unsigned, so its silence is the midpoint 0x80, not zero.
            const std::string silence(c.bytes, c.bits == 8 ? '\x80' : '\0');
            out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
        }
        SCOPED_TRACE(path);
        std::string why;
        const ClipPtr clip = loadWav(path, &why, c.streamFrom);
        ASSERT_TRUE(clip) << why;
        EXPECT_EQ(clip->streamed(), c.streamed);
        // A streamed clip holds no samples, so its frame count and duration must come from the
        // header.
        EXPECT_EQ(clip->samples.empty(), c.streamed);
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_NEAR(clip->duration(), static_cast<double>(c.frames) / 22050, 1e-9);
    }
    std::filesystem::remove_all(dir);

    // The game's music loop is one of them.
    const ClipPtr music =
        loadWav(std::string(WYR_DEFAULT_ASSET_DIR) + "/audio/music_loop.wav", nullptr);
    ASSERT_TRUE(music);
    // No limit is passed here, so this also covers the default one.
    EXPECT_TRUE(music->streamed());
    EXPECT_NEAR(music->duration(), 36.57, 0.01);
}

}  // namespace
}  // namespace wyr::audio
