#pragma once
// Sound clips: a WAV file decoded once into signed 16-bit samples and shared read-only by every
// voice that plays it; a long one (the music) stays on disk and is streamed by the back end.
// Engine-independent; SDL is used only inside clip.cpp for decoding.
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
    std::vector<std::int16_t> samples;  // interleaved frames; empty when streamed
    bool placeholder = false;           // the silent stand-in for a clip that failed to load
    // Streamed: the file it plays from and its length; samples stay empty. A back end that
    // cannot stream it (another pitch, a second stream) decodes the file then.
    std::string streamPath;
    std::size_t streamFrames = 0;

    bool streamed() const { return !streamPath.empty(); }
    std::size_t frames() const {
        return streamed() ? streamFrames : channels > 0 ? samples.size() / channels : 0;
    }
    double duration() const;  // seconds at pitch 1
};
using ClipPtr = std::shared_ptr<const Clip>;

// Decodes a WAV file (any PCM, float or ADPCM format SDL reads). On failure returns null and
// puts the reason in *error. A file with no samples counts as a failure.
ClipPtr decodeWav(const std::string& path, std::string* error);

// Decoding a 36 s music loop and converting it for the device held some 20 MB at start-up; files
// with at least this many bytes of 8- or 16-bit PCM are streamed instead.
inline constexpr std::size_t kStreamFromBytes = 1 << 20;

// A streamed clip for such a file (its header read, nothing decoded), else decodeWav.
ClipPtr loadWav(const std::string& path, std::string* error,
                std::size_t streamFromBytes = kStreamFromBytes);

// The shared silent placeholder: 0.1 s of mono silence, flagged placeholder.
ClipPtr silentClip();

// Pitch p as a voice plays it: clamped to [1/8, 8] and rounded to 5-cent steps, so back ends can
// cache one resampled copy per step. Non-finite or non-positive values give 1.
float effectivePitch(float pitch);

// The clip's samples played p times faster by linear interpolation (same channel layout):
// floor((frames - 1) / p) + 1 frames. Pitch 1 returns a copy.
std::vector<std::int16_t> resampleForPitch(const Clip& clip, float pitch);

}  // namespace wyr::audio
