/*
 * Keeps the table of playing voices and turns calls on it into orders to the current back end,
 * with the gain already worked out from the voice's volume and its group's level. The table and
 * the back end can disagree: a voice that ends by itself is noticed only by asking the back end,
 * so finished entries are swept out in update and before a new voice starts. The back end itself
 * may be swapped during an update, once one opened on a worker thread is ready. The null back end
 * defined here fills in until then, or for good.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "platform/audio/mixer_library.h"
#include "platform/audio/sdl_backend.h"
#include "platform/engine/log.h"

namespace wyr::audio {
namespace {

class NullBackend final : public Backend {
  public:
    std::string_view name() const override { return "null"; }

    bool start(VoiceId id, const ClipPtr& clip, float pitch, bool loop, float) override {
        // Holds the seconds left to play: a 3 s clip at pitch 1.5 starts with 2 s.
        voices_[id] = Voice{clip->duration() / pitch, loop};
        return true;
    }
    void stop(VoiceId id) override { voices_.erase(id); }
    bool isPlaying(VoiceId id) const override { return voices_.contains(id); }
    void setGain(VoiceId, float) override {}

    void update(double dt) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            if (!v.loop) v.remaining -= dt;
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            it = !v.loop && v.remaining <= 0.0 ? voices_.erase(it) : std::next(it);
        }
    }

  private:
    struct Voice {
        double remaining;
        bool loop;
    };
    std::unordered_map<VoiceId, Voice> voices_;
};

}  // namespace

float dbToGain(float db) {
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // comes out as silence.
    if (!(db > kSilentDb)) return 0.f;
    // For example, -20 dB gives 0.1, 0 dB gives 1, and anything from 20 dB up gives 10.
    return std::pow(10.f, std::min(db, kMaxDb) / 20.f);
}

std::unique_ptr<Backend> makeNullBackend() {
    return std::make_unique<NullBackend>();
}

namespace {

// The SDL back end on the given library, its line logged (a warning when it fell back); null
// when there is none.
std::unique_ptr<Backend> openLogged(const MixerLibrary* library, const std::string& missing) {
    std::string line;
    bool fellBack = false;
    auto backend = openSdlBackend(library, missing, line, fellBack);
    if (fellBack) {
        log::warning(line);
    } else {
        log::info(line);
    }
    return backend;
}

std::unique_ptr<Backend> openProcessBackend() {
    std::string missing;
    const MixerLibrary* library = mixerLibrary(missing);
    return openLogged(library, missing);
}

}  // namespace

std::unique_ptr<Mixer> Mixer::open() {
    return std::make_unique<Mixer>(openProcessBackend());
}

std::unique_ptr<Mixer> Mixer::openAfterFirstFrame() {
    return std::make_unique<Mixer>(std::function<std::unique_ptr<Backend>()>(openProcessBackend));
}

std::unique_ptr<Mixer> openMixer(const MixerLibrary* library, const std::string& missing) {
    return std::make_unique<Mixer>(openLogged(library, missing));
}

std::unique_ptr<Mixer> Mixer::openNull() {
    log::info("audio: running silent (null back end)");
    return std::make_unique<Mixer>(makeNullBackend());
}

Mixer::Mixer(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    // From here on backend_ is never null, so the other methods use it without checking.
    if (!backend_) backend_ = makeNullBackend();
}

Mixer::Mixer(std::function<std::unique_ptr<Backend>()> later)
    : backend_(makeNullBackend()), later_(std::move(later)) {}

Mixer::~Mixer() {
    for (const auto& [id, voice] : voices_) backend_->stop(id);
    // Blocks until the worker has finished opening, which can hold up destruction.
    if (coming_.valid()) coming_.get();  // the device it opened closes with it
}

// Silences every voice on the old back end before replacing it, then restarts the looping ones on
// the new one under their old ids, so ids held by callers stay valid. The restarted loops begin at
// the start of their clips.
void Mixer::moveTo(std::unique_ptr<Backend> backend) {
    if (!backend) return;
    for (const auto& [id, voice] : voices_) backend_->stop(id);
    backend_ = std::move(backend);
    // The voices that are not taken over are no longer playing: the next forgetFinished drops
    // them.
    for (const auto& [id, voice] : voices_)
        if (voice.loop) backend_->start(id, voice.clip, voice.pitch, true, gainOf(voice));
}

ClipPtr Mixer::loadClip(const std::string& path) {
    // Dropping dead entries first means that a path found below still has a live clip to lock.
    std::erase_if(loaded_, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = loaded_.find(path); it != loaded_.end()) {
        ClipPtr clip = it->second.lock();
        keep(clip);
        return clip;
    }
    std::string why;
    if (ClipPtr clip = loadWav(path, &why)) {
        loaded_[path] = clip;
        keep(clip);
        return clip;
    }
    log::error("audio: cannot load clip '" + path + "': " + why);
    // The placeholder is not stored under the path, so the next call tries the file again.
    return silentClip();
}

void Mixer::keep(const ClipPtr& clip) {
    if (!clip || clip->streamed()) return;
    // Removing and appending again moves a clip already kept to the newest end, so it is the last
    // to be dropped and is counted once.
    std::erase(kept_, clip);
    kept_.push_back(clip);
    std::size_t bytes = 0;
    for (const ClipPtr& c : kept_) bytes += c->samples.size() * sizeof(c->samples[0]);
    // Drops the oldest clips until the rest fit: with 3 MiB and then 2 MiB kept, the 5 MiB total
    // exceeds 4 MiB and the first goes. The newest stays even if it is over the limit alone.
    while (bytes > kKeptBytes && kept_.size() > 1) {
        bytes -= kept_.front()->samples.size() * sizeof(kept_.front()->samples[0]);
        kept_.erase(kept_.begin());
    }
}

bool Mixer::setFloat(std::string_view param, float db) {
    float* level = param == "SFX" ? &sfxDb_ : param == "Music" ? &musicDb_ : nullptr;
    if (!level) {
        log::error("audio: unknown mixer parameter '" + std::string(param) + "'");
        return false;
    }
    // Must come before the clamp, which would let NaN through.
    if (!std::isfinite(db)) {
        log::error("audio: mixer parameter '" + std::string(param) + "' set to a non-finite value");
        return false;
    }
    *level = std::clamp(db, kSilentDb, kMaxDb);
    const Group group = param == "SFX" ? Group::SFX : Group::Music;
    for (const auto& [id, voice] : voices_) {
        if (voice.group == group) backend_->setGain(id, gainOf(voice));
    }
    return true;
}

bool Mixer::getFloat(std::string_view param, float& db) const {
    if (param == "SFX") {
        db = sfxDb_;
    } else if (param == "Music") {
        db = musicDb_;
    } else {
        log::error("audio: unknown mixer parameter '" + std::string(param) + "'");
        return false;
    }
    return true;
}

float Mixer::gainOf(const Voice& v) const {
    return v.volume * dbToGain(v.group == Group::SFX ? sfxDb_ : musicDb_);
}

VoiceId Mixer::play(const ClipPtr& clip, Group group, float volume, float pitch, bool loop) {
    if (!clip) {
        log::error("audio: play called without a clip");
        return kNoVoice;
    }
    // Finished voices go first, so that makeRoom does not stop a sounding voice while dead entries
    // fill the table.
    forgetFinished();
    makeRoom();
    // The id is used up even if the start below fails, which keeps ids unique.
    const VoiceId id = nextId_++;
    Voice voice{clip, group, std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f, loop,
                effectivePitch(pitch)};
    if (!backend_->start(id, clip, voice.pitch, loop, gainOf(voice))) return kNoVoice;
    voices_.emplace(id, std::move(voice));
    return id;
}

// Steals the oldest non-looping voice (music and ambience loop, and should outlive a burst of
// effects), or the oldest of all when everything loops.
void Mixer::makeRoom() {
    if (static_cast<int>(voices_.size()) < kMaxVoices) return;
    // The map is ordered by id and ids only grow, so the first match is the oldest.
    auto victim = std::find_if(voices_.begin(), voices_.end(),
                               [](const auto& entry) { return !entry.second.loop; });
    if (victim == voices_.end()) victim = voices_.begin();
    backend_->stop(victim->first);
    voices_.erase(victim);
}

void Mixer::stop(VoiceId id) {
    if (voices_.erase(id)) backend_->stop(id);
}

bool Mixer::isPlaying(VoiceId id) const {
    return voices_.contains(id) && backend_->isPlaying(id);
}

void Mixer::setVolume(VoiceId id, float volume) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
    backend_->setGain(id, gainOf(it->second));
}

void Mixer::update(double dt) {
    // The counter advances only while later_ is set: the first update makes it 1, the second makes
    // it 2 and launches the worker.
    if (later_ && ++updates_ >= 2) {
        coming_ = std::async(std::launch::async, std::move(later_));
        // A moved-from std::function has an unspecified state; clearing it ensures the worker is
        // launched only once.
        later_ = nullptr;
    }
    // The zero wait polls without blocking the frame, and get() leaves the future invalid, so the
    // move happens once.
    if (coming_.valid() && coming_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        moveTo(coming_.get());
    // The back end advances first, so voices that end in this step are forgotten in the same call.
    backend_->update(dt);
    forgetFinished();
}

void Mixer::forgetFinished() {
    std::erase_if(voices_, [this](const auto& entry) { return !backend_->isPlaying(entry.first); });
}

// Asks the back end about each voice instead of returning the table's size, which may still
// include voices finished since the last sweep.
int Mixer::playingCount() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(),
                      [this](const auto& entry) { return backend_->isPlaying(entry.first); }));
}

}  // namespace wyr::audio
