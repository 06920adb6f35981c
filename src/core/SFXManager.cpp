/*
 * Plays sounds by name, each on a new child object that removes itself when its source falls
 * silent. PlaySoundEffect copies the list entry's settings to the object's source, starts it and
 * arms AudioSourceScript, whose update watches for the end. The background music component sets
 * the Music level from the saved setting when it starts.
 */
#include "core/SFXManager.h"

#include "core/Prefs.h"
#include "platform/services/haptics.h"

WYR_NO_METHODS(SFXManager)

void SFXManager::wake() {
    // A duplicate is already marked for destruction here and needs no mixer.
    if (!registerOrDestroy()) return;
    if (!masterMixer) masterMixer = world().service<wyr::audio::Mixer>();
}

// The first match wins. The pointer goes into `sounds`, so it holds only until that vector
// changes.
SFXList* SFXManager::find(const std::string& name) {
    for (SFXList& s : sounds)
        if (s.soundName == name) return &s;
    // A typo in a caller or a list short of a name must not stop the caller; say it once.
    if (warned_.insert(name).second)
        wyr::log::warning("SFXManager: no sound named \"" + name + "\"");
    return nullptr;
}

void SFXManager::PlaySoundEffect(const std::string& _soundName) {
    SFXList* s = find(_soundName);
    if (!s) return;

    static const wyr::World::Template kDefaultTemplate = [](wyr::GameObject& o) {
        o.addComponent<wyr::AudioSource>();
        o.addComponent<AudioSourceScript>();
    };
    wyr::GameObject& obj = world().instantiate(AS_Template ? AS_Template : kDefaultTemplate,
                                               &gameObject(), _soundName);
    temp = obj.handle();

    auto* src = obj.getComponent<wyr::AudioSource>();
    if (!src) {
        wyr::log::error("SFXManager: AS_Template has no AudioSource");
        world().destroy(obj);
        return;
    }
    // Only the latest playback is remembered; when a sound overlaps itself, StopSoundEffect
    // reaches the newest one.
    s->source = src;
    src->clip = s->clip;
    src->volume = s->volume;
    src->pitch = s->pitch;
    src->loop = s->loop;
    src->play();

    // Armed after play(), because update() destroys an armed object whose source is not playing.
    if (auto* script = obj.getComponent<AudioSourceScript>()) script->init();
    if (s->isVibrating) PlayHapticEffect(s->hapticType);
}

void SFXManager::StopSoundEffect(const std::string& _soundName) {
    SFXList* s = find(_soundName);
    if (!s) return;
    if (wyr::AudioSource* src = s->source.get()) src->stop();
}

void SFXManager::PlayHapticEffect(int hapticType) {
    auto* h = world().service<wyr::services::Haptics>();
    // The range check keeps the cast below within 0 to 9.
    if (!h || hapticType < 0 || hapticType > 9) return;
    h->play(static_cast<wyr::services::HapticType>(hapticType));
}

WYR_METHODS(AudioSourceScript, WYR_M(init))

void AudioSourceScript::wake() {
    if (!audiosrc) audiosrc = gameObject().getComponent<wyr::AudioSource>();
}

void AudioSourceScript::init() {
    started = true;
}

void AudioSourceScript::update() {
    wyr::AudioSource* src = audiosrc.get();
    // A source that is gone counts as finished, so its object is removed too.
    if (started && !(src && src->isPlaying())) {
        world().destroy(gameObject());
        started = false;
    }
}

WYR_NO_METHODS(bgMusic)

void bgMusic::wake() {
    Singleton2<bgMusic>::wake();
    // A copy in a later scene goes at the end of the frame; keep its own source from sounding
    // over the running music until then.
    if (gameObject().isDestroyed())
        if (auto* src = gameObject().getComponent<wyr::AudioSource>()) src->stop();
}

void bgMusic::start() {
    // Any saved text other than "music opened" silences the group; 0 dB leaves its level
    // unchanged.
    const float level = Prefs::GetString("music") == "music opened" ? 0.f : wyr::audio::kSilentDb;
    auto* src = gameObject().getComponent<wyr::AudioSource>();
    wyr::audio::Mixer* m = src ? src->mixer() : world().service<wyr::audio::Mixer>();
    if (m) m->setFloat("Music", level);
}
