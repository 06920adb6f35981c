#include "platform/audio/clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wyr::audio {
namespace {

TEST(ClipPitch, EffectivePitchClampsAndRoundsToFiveCents) {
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
    for (int i = 0; i < 9; ++i) {  // left rises by 100, right falls by 100
        ramp.samples.push_back(static_cast<std::int16_t>(i * 100));
        ramp.samples.push_back(static_cast<std::int16_t>(-i * 100));
    }
    const auto same = resampleForPitch(ramp, 1.f);
    EXPECT_EQ(same, ramp.samples);

    const auto fast = resampleForPitch(ramp, 2.f);  // frames 0, 2, 4, 6, 8
    const std::vector<std::int16_t> fastWant = {0, 0, 200, -200, 400, -400, 600, -600, 800, -800};
    EXPECT_EQ(fast, fastWant);

    const auto slow = resampleForPitch(ramp, 0.5f);  // 17 frames, midpoints between
    ASSERT_EQ(slow.size(), 17u * 2);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(slow[i * 2], i * 50);
        EXPECT_EQ(slow[i * 2 + 1], -i * 50);
    }
    const auto odd = resampleForPitch(ramp, 1.5f);  // positions 0, 1.5, 3, 4.5, 6, 7.5
    ASSERT_EQ(odd.size(), 6u * 2);
    EXPECT_EQ(odd[2], 150);
    EXPECT_EQ(odd[10], 750);
}

}  // namespace
}  // namespace wyr::audio
