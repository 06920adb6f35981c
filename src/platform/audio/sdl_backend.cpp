#include "platform/audio/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/audio/mixer_functions.h"

namespace wyr::audio {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;
// Pitched copies kept per clip; beyond that the least recently used idle copy is dropped, so
// random per-play pitches cannot grow the cache without bound.
constexpr std::size_t kMaxPitchCopies = 24;

bool g_open = false;  // SDL_mixer is process-wide: one back end at a time
const MixerLibrary* mix = nullptr;  // set before the first back end opens, loaded for good

struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { mix->FreeChunk(c); }  // also halts channels playing it
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct StreamDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

struct MusicDeleter {
    void operator()(Mix_Music* m) const { mix->FreeMusic(m); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

class SdlBackend final : public Backend {
  public:
    SdlBackend(std::string driver, int freq, Uint16 format, int channels)
        : name_("sdl:" + driver), freq_(freq), format_(format), channels_(channels) {
        g_open = true;
        channelVoice_.assign(static_cast<std::size_t>(mix->AllocateChannels(kMaxVoices)), kNoVoice);
    }

    ~SdlBackend() override {
        mix->HaltChannel(-1);
        mix->HaltMusic();
        stream_.reset();
        cache_.clear();
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_open = false;
    }

    std::string_view name() const override { return name_; }

    bool start(VoiceId id, const ClipPtr& clip, float pitch, bool loop, float gain) override {
        if (clip->streamed() && pitch == 1.f && startStream(id, clip, loop, gain)) return true;
        Mix_Chunk* chunk = chunkFor(clip, pitch);
        if (!chunk) return false;
        const int channel = freeChannel();
        if (channel < 0) return false;
        // The level goes on before playing, so no buffer sounds at the channel's old level.
        mix->Volume(channel, toMixVolume(gain));
        if (mix->PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) return false;
        channelVoice_[channel] = id;
        voiceChannel_[id] = channel;
        return true;
    }

    void stop(VoiceId id) override {
        if (id != kNoVoice && id == streamVoice_) {
            mix->HaltMusic();
            streamVoice_ = kNoVoice;
            return;
        }
        auto it = voiceChannel_.find(id);
        if (it == voiceChannel_.end()) return;
        if (channelVoice_[it->second] == id) {
            mix->HaltChannel(it->second);
            channelVoice_[it->second] = kNoVoice;
        }
        voiceChannel_.erase(it);
    }

    bool isPlaying(VoiceId id) const override {
        if (id != kNoVoice && id == streamVoice_) return mix->PlayingMusic() != 0;
        auto it = voiceChannel_.find(id);
        return it != voiceChannel_.end() && channelVoice_[it->second] == id &&
               mix->Playing(it->second) != 0;
    }

    void setGain(VoiceId id, float gain) override {
        if (!isPlaying(id)) return;
        if (id == streamVoice_) {
            mix->VolumeMusic(toMixVolume(gain));
        } else {
            mix->Volume(voiceChannel_.at(id), toMixVolume(gain));
        }
    }

    void update(double) override {
        if (streamVoice_ != kNoVoice && !mix->PlayingMusic()) streamVoice_ = kNoVoice;
        if (streamVoice_ == kNoVoice && streamClip_.expired()) stream_.reset();
        std::erase_if(voiceChannel_, [this](const auto& entry) {
            if (channelVoice_[entry.second] == entry.first && mix->Playing(entry.second))
                return false;
            if (channelVoice_[entry.second] == entry.first) channelVoice_[entry.second] = kNoVoice;
            return true;
        });
        std::erase_if(cache_, [](const auto& entry) { return entry.second.clip.expired(); });
    }

  private:
    struct PitchCopy {
        ChunkPtr chunk;
        std::uint64_t lastUse = 0;
    };
    struct CacheEntry {
        std::weak_ptr<const Clip> clip;             // expired: the address may be reused
        std::unordered_map<int, PitchCopy> copies;  // by pitch in 1/1000 steps
    };

    static int toMixVolume(float gain) {
        return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
    }

    // SDL_mixer streams one file at a time, beside the channels; a second streamed clip that
    // starts meanwhile is decoded into a chunk instead.
    bool startStream(VoiceId id, const ClipPtr& clip, bool loop, float gain) {
        if (streamVoice_ != kNoVoice && mix->PlayingMusic()) return false;
        if (!stream_ || streamClip_.lock() != clip) {
            mix->HaltMusic();
            stream_.reset(mix->LoadMUS(clip->streamPath.c_str()));
            streamClip_ = clip;
            if (!stream_) return false;
        }
        mix->VolumeMusic(toMixVolume(gain));
        if (mix->PlayMusic(stream_.get(), loop ? -1 : 1) < 0) return false;
        streamVoice_ = id;
        return true;
    }

    int freeChannel() const {
        for (int c = 0; c < static_cast<int>(channelVoice_.size()); ++c) {
            if (!mix->Playing(c)) return c;
        }
        return -1;  // the Mixer keeps at most kMaxVoices voices, so only a race gets here
    }

    bool chunkInUse(const Mix_Chunk* chunk) const {
        for (int c = 0; c < static_cast<int>(channelVoice_.size()); ++c) {
            if (mix->Playing(c) && mix->GetChunk(c) == chunk) return true;
        }
        return false;
    }

    Mix_Chunk* chunkFor(const ClipPtr& clip, float pitch) {
        CacheEntry& entry = cache_[clip.get()];
        if (entry.clip.expired()) entry = CacheEntry{clip, {}};
        const int key = static_cast<int>(std::lround(pitch * 1000.f));
        auto it = entry.copies.find(key);
        if (it == entry.copies.end()) {
            ChunkPtr chunk = convert(*clip, pitch);
            if (!chunk) return nullptr;
            if (entry.copies.size() >= kMaxPitchCopies) dropIdleCopy(entry);
            it = entry.copies.emplace(key, PitchCopy{std::move(chunk), 0}).first;
        }
        it->second.lastUse = ++useCounter_;
        return it->second.chunk.get();
    }

    void dropIdleCopy(CacheEntry& entry) {
        auto oldest = entry.copies.end();
        for (auto it = entry.copies.begin(); it != entry.copies.end(); ++it) {
            if (chunkInUse(it->second.chunk.get())) continue;
            if (oldest == entry.copies.end() || it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        if (oldest != entry.copies.end()) entry.copies.erase(oldest);
    }

    // The clip at this pitch in the device's format, owned by the returned chunk.
    ChunkPtr convert(const Clip& streamedOrDecoded, float pitch) const {
        ClipPtr decoded;
        if (streamedOrDecoded.streamed()) {
            decoded = decodeWav(streamedOrDecoded.streamPath, nullptr);
            if (!decoded) return nullptr;
        }
        const Clip& clip = decoded ? *decoded : streamedOrDecoded;
        const std::vector<std::int16_t> pcm = resampleForPitch(clip, pitch);
        std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                               format_, static_cast<Uint8>(channels_), freq_));
        if (!stream) return nullptr;
        if (SDL_AudioStreamPut(stream.get(), pcm.data(),
                               static_cast<int>(pcm.size() * sizeof(std::int16_t))) < 0 ||
            SDL_AudioStreamFlush(stream.get()) < 0) {
            return nullptr;
        }
        const int bytes = SDL_AudioStreamAvailable(stream.get());
        if (bytes <= 0) return nullptr;
        auto* buffer = static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(bytes)));
        auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (!buffer || !chunk) {
            SDL_free(buffer);
            SDL_free(chunk);
            return nullptr;
        }
        chunk->allocated = 1;  // Mix_FreeChunk frees the buffer too
        chunk->abuf = buffer;
        chunk->alen = 0;
        chunk->volume = MIX_MAX_VOLUME;
        ChunkPtr owned(chunk);
        const int got = SDL_AudioStreamGet(stream.get(), buffer, bytes);
        const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
        chunk->alen = static_cast<Uint32>(std::max(got, 0) / frameBytes * frameBytes);
        if (chunk->alen == 0) return nullptr;  // a looping empty chunk would spin the mixer
        return owned;
    }

    std::string name_;  // "sdl:<driver>"
    int freq_;
    Uint16 format_;
    int channels_;
    std::vector<VoiceId> channelVoice_;
    std::unordered_map<VoiceId, int> voiceChannel_;
    std::unordered_map<const Clip*, CacheEntry> cache_;
    std::uint64_t useCounter_ = 0;
    VoiceId streamVoice_ = kNoVoice;
    std::weak_ptr<const Clip> streamClip_;  // what stream_ was opened for
    MusicPtr stream_;
};

// ALSA prints its own errors on stderr (about ten lines when there is no sound card) before SDL
// reports the failure we turn into one warning. SDL loads libasound itself; loading it first and
// giving it a silent error handler keeps the start quiet. The library stays loaded: SDL's
// dlopen then gets this same instance, handler included.
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
        if (!set) return false;
        set(&dropAlsaError);
        return true;
    }();
    (void)done;
}

// One attempt on the driver SDL picks (or the forced one); the reason on failure.
bool tryOpen(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        why = SDL_GetError();
        return false;
    }
    if (mix->OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames) < 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

std::unique_ptr<Backend> makeBackend(std::string& description) {
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    mix->QuerySpec(&freq, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    auto backend = std::make_unique<SdlBackend>(driver ? driver : "?", freq, format, channels);
    description = "SDL_mixer on '" + std::string(driver ? driver : "?") + "', " +
                  std::to_string(freq) + " Hz, " + std::to_string(channels) + " channels";
    return backend;
}

}  // namespace

std::unique_ptr<Backend> openSdlBackend(const MixerLibrary* library, const std::string& missing,
                                        std::string& line, bool& fellBack) {
    fellBack = true;
    if (!library) {
        line = "audio: SDL_mixer cannot be loaded (" + missing + "); running silent (null back end)";
        return nullptr;
    }
    if (g_open) {
        line = "audio: a mixer is already open; this one runs silent (null back end)";
        return nullptr;
    }
    mix = library;
    std::string why;
    std::string description;
    quietAlsa();
    if (tryOpen(why)) {
        auto backend = makeBackend(description);
        line = "audio: " + description;
        fellBack = false;
        return backend;
    }
    // No usable device: the dummy driver still runs the mixer (timing, channels) without sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyWhy;
    const bool dummy = tryOpen(dummyWhy);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (dummy) {
        auto backend = makeBackend(description);
        line = "audio: no sound device (" + why + "); " + description;
        return backend;
    }
    line = "audio: no sound device (" + why + "; dummy driver: " + dummyWhy +
           "); running silent (null back end)";
    return nullptr;
}

}  // namespace wyr::audio
