// Checks the committed sounds written by tools/sfxgen: each clip is there at its length and level,
// starts and ends quietly, and the music loop joins its end to its start without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/clip.h"

namespace wyr::audio {
namespace {

ClipPtr load(const std::string& name) {
    std::string why;
    ClipPtr clip = decodeWav(std::string(WYR_DEFAULT_ASSET_DIR) + "/audio/" + name + ".wav", &why);
    EXPECT_NE(clip, nullptr) << name << ": " << why;
    return clip;
}

double peakDb(const Clip& c) {
    int peak = 0;
    for (auto s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(peak / 32767.0);
}

TEST(SfxgenAssets, EffectsHaveTheirLengthLevelAndQuietEdges) {
    struct Case {
        const char* name;
        double seconds;
        double peakDb;
    };
    const Case cases[] = {
        {"Choice", 0.35, -3.0},           {"Level_FillUp", 0.9, -3.0},   {"Money", 0.4, -3.0},
        {"Money_FillUp_01", 0.15, -12.0}, {"Level_Up", 0.8, -3.0},       {"Click_Open", 0.08, -3.0},
        {"Click_Close", 0.1, -3.0},       {"Settings_Open", 0.25, -3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipPtr clip = load(c.name);
        if (!clip) continue;
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_NEAR(clip->duration(), c.seconds, 0.002);
        EXPECT_NEAR(peakDb(*clip), c.peakDb, 0.1);  // never near full scale
        // A soft attack and a clean end: no jump from or to silence.
        EXPECT_LT(std::abs(clip->samples.front()), 200);
        EXPECT_LT(std::abs(clip->samples.back()), 200);
        for (std::size_t i = 1; i < 16; ++i) {
            EXPECT_LT(std::abs(clip->samples[i] - clip->samples[i - 1]), 2000) << "attack at " << i;
        }
    }
}

TEST(SfxgenAssets, MusicLoopIsWholeBarsAndJoinsSmoothly) {
    const ClipPtr music = load("music_loop");
    ASSERT_NE(music, nullptr);
    const auto& s = music->samples;
    ASSERT_EQ(music->channels, 1);
    EXPECT_GE(music->duration(), 30.0);
    const std::size_t bar = music->sampleRate * 60 / 105 * 4;  // 105 BPM, 4/4
    EXPECT_EQ(s.size() % bar, 0u);
    EXPECT_LE(peakDb(*music), -3.0);

    // Across the join (last, first, second) the signal must move like anywhere else in the file:
    // compare the step and the change of slope at the join with the typical ones.
    auto step = [&](std::size_t i) { return std::abs(s[(i + 1) % s.size()] - s[i]); };
    auto bend = [&](std::size_t i) {
        const int prev = s[(i + s.size() - 1) % s.size()], next = s[(i + 1) % s.size()];
        return std::abs(next - 2 * s[i] + prev);
    };
    double meanStep = 0, meanBend = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        meanStep += step(i);
        meanBend += bend(i);
    }
    meanStep /= static_cast<double>(s.size());
    meanBend /= static_cast<double>(s.size());
    EXPECT_LT(step(s.size() - 1), 4 * meanStep) << "last -> first sample";
    EXPECT_LT(bend(s.size() - 1), 4 * meanBend + 8) << "slope into the join";
    EXPECT_LT(bend(0), 4 * meanBend + 8) << "slope out of the join";
}

}  // namespace
}  // namespace wyr::audio
