/*
 * Turns WAV files into clips and makes pitch-shifted copies of their samples. loadWav first reads
 * only the header: long plain PCM yields a clip that names its file and holds no samples, and
 * everything else is decoded whole through SDL. effectivePitch snaps a requested pitch to a fixed
 * grid, and resampleForPitch applies a positive pitch to samples already in memory.
 */
#include "platform/audio/clip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace wyr::audio {
namespace {

constexpr float kMinPitch = 0.125f;
constexpr float kMaxPitch = 8.f;
constexpr float kPitchStepCents = 5.f;

// Frees SDL's buffer on every way out of decodeWav, the early failures included.
struct WavBuffer {
    Uint8* data = nullptr;
    ~WavBuffer() { SDL_FreeWAV(data); }
};

struct StreamDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

}  // namespace

double Clip::duration() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
}

ClipPtr decodeWav(const std::string& path, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return ClipPtr{};
    };
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return fail(SDL_GetError());
    SDL_AudioSpec wavFormat{};
    WavBuffer wav;
    Uint32 length = 0;
    // The 1 makes SDL close the file, on failure too, so it must not be closed here.
    if (!SDL_LoadWAV_RW(file, 1, &wavFormat, &wav.data, &length)) return fail(SDL_GetError());
    if (wavFormat.channels == 0 || wavFormat.freq <= 0) return fail("bad format");

    // Canonical form: signed 16-bit at the file's own rate, mono or stereo.
    const Uint8 channels = std::min<Uint8>(wavFormat.channels, 2);
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(SDL_NewAudioStream(
        wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, channels, wavFormat.freq));
    if (!stream) return fail(SDL_GetError());
    // The flush marks the end of input; without it the converter may hold back the last samples.
    if (SDL_AudioStreamPut(stream.get(), wav.data, static_cast<int>(length)) < 0 ||
        SDL_AudioStreamFlush(stream.get()) < 0) {
        return fail(SDL_GetError());
    }
    auto clip = std::make_shared<Clip>();
    clip->name = path;
    clip->sampleRate = wavFormat.freq;
    clip->channels = channels;
    const int bytes = SDL_AudioStreamAvailable(stream.get());
    clip->samples.resize(static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(stream.get(), clip->samples.data(), bytes);
    if (got < 0) return fail(SDL_GetError());
    clip->samples.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
    // frames() rounds down, so 5 stereo samples count as 2 frames and are cut to 4.
    clip->samples.resize(clip->frames() * channels);  // whole frames only
    if (clip->samples.empty()) return fail("no samples");
    return clip;
}

namespace {

// The top byte is made unsigned before its shift, as 0x80 << 24 does not fit an int.
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The clip a long plain-PCM file streams as; null (decode it instead) for anything else.
ClipPtr streamedWav(const std::string& path, std::size_t streamFromBytes) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0, block = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16)) return nullptr;
            format = le16(fmt);
            channels = le16(fmt + 2);
            rate = static_cast<int>(le32(fmt + 4));
            block = le16(fmt + 12);
            bits = le16(fmt + 14);
            // RIFF pads chunks to even length: after the 16 bytes read, a size of 17 skips 1 more
            // plus 1 pad byte.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // If data comes before fmt, format is still 0 and the file is decoded instead. For
            // 16-bit stereo, block must be 2 * 16 / 8 = 4.
            const bool plain = format == 1 && (bits == 8 || bits == 16) && channels >= 1 &&
                               channels <= 2 && rate > 0 && block == channels * bits / 8;
            if (!plain || size < streamFromBytes) return nullptr;
            auto clip = std::make_shared<Clip>();
            clip->name = path;
            clip->sampleRate = rate;
            clip->channels = channels;
            clip->streamPath = path;
            clip->streamFrames = size / static_cast<std::uint32_t>(block);
            return clip;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return nullptr;
}

}  // namespace

// A failed header read reports nothing itself; decodeWav opens the file afresh and supplies the
// error. A streamed result leaves *error untouched.
ClipPtr loadWav(const std::string& path, std::string* error, std::size_t streamFromBytes) {
    if (ClipPtr clip = streamedWav(path, streamFromBytes)) return clip;
    return decodeWav(path, error);
}

ClipPtr silentClip() {
    // Built on the first call, then shared by all callers.
    static const ClipPtr silent = [] {
        auto c = std::make_shared<Clip>();
        c->name = "(silent placeholder)";
        c->samples.assign(4410, 0);
        c->placeholder = true;
        return ClipPtr(std::move(c));
    }();
    return silent;
}

float effectivePitch(float pitch) {
    if (!std::isfinite(pitch) || pitch <= 0.f) return 1.f;
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    // Pitch 1.01 is about 17.2 cents, rounds to 15 and returns about 1.0087. Anything within 2.5
    // cents of normal becomes exactly 1, which resampleForPitch tests for.
    const float cents = std::round(1200.f * std::log2(pitch) / kPitchStepCents) * kPitchStepCents;
    return std::exp2(cents / 1200.f);
}

std::vector<std::int16_t> resampleForPitch(const Clip& clip, float pitch) {
    const std::size_t frames = clip.frames();
    if (pitch == 1.f || frames == 0) return clip.samples;
    const int ch = clip.channels;
    const double step = pitch;
    // The last position read stays within the clip: 5 frames at pitch 2 give floor(4 / 2) + 1 = 3,
    // read at 0, 2 and 4. Empty clips have already returned, so frames - 1 cannot wrap.
    const auto outFrames = static_cast<std::size_t>(std::floor((frames - 1) / step)) + 1;
    std::vector<std::int16_t> out(outFrames * ch);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto a = std::min(static_cast<std::size_t>(pos), frames - 1);
        // At the last frame there is no neighbour, so it is blended with itself.
        const std::size_t b = std::min(a + 1, frames - 1);
        const double frac = pos - static_cast<double>(a);
        for (int c = 0; c < ch; ++c) {
            const double va = clip.samples[a * ch + c];
            const double vb = clip.samples[b * ch + c];
            // The blend lies between two 16-bit samples, so the cast cannot overflow.
            out[i * ch + c] = static_cast<std::int16_t>(std::lround(va + (vb - va) * frac));
        }
    }
    return out;
}

}  // namespace wyr::audio
