#pragma once
// Sound clips: a WAV file decoded once into signed 16-bit samples and shared read-only by every
// voice that plays it. Engine-independent; SDL is used only inside clip.cpp for decoding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wyr::audio {

struct Clip {
    std::string name;                   // the path it came from, for log lines
    int sampleRate = 44100;             // the file's own rate; back ends convert
    int channels = 1;                   // 1 or 2 (files with more are mixed down to 2)
    std::vector<std::int16_t> samples;  // interleaved frames
    bool placeholder = false;           // the silent stand-in for a clip that failed to load

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double duration() const;  // seconds at pitch 1
};
using ClipPtr = std::shared_ptr<const Clip>;

// Decodes a WAV file (any PCM, float or ADPCM format SDL reads). On failure returns null and
// puts the reason in *error. A file with no samples counts as a failure.
ClipPtr decodeWav(const std::string& path, std::string* error);

// The shared silent placeholder: 0.1 s of mono silence, flagged placeholder.
ClipPtr silentClip();

// Pitch p as a voice plays it: clamped to [1/8, 8] and rounded to 5-cent steps, so back ends can
// cache one resampled copy per step. Non-finite or non-positive values give 1.
float effectivePitch(float pitch);

// The clip's samples played p times faster by linear interpolation (same channel layout):
// floor((frames - 1) / p) + 1 frames. Pitch 1 returns a copy.
std::vector<std::int16_t> resampleForPitch(const Clip& clip, float pitch);

}  // namespace wyr::audio
