/*
 * Keeps each setting's saved state, its pair of indicators and its mixer level or haptics switch
 * in step. Enabling the panel pushes the saved states outward; a switch reads the saved state,
 * flips it, applies it and stores it. Closing starts the shrink effect and leaves a delayed
 * sequence to deactivate the panel. Both manager singletons must exist before the panel is
 * enabled.
 */
#include "ui/SettingsUI.h"

#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "platform/services/haptics.h"
#include "ui/UIEffects.h"

namespace {

// In decibels, so 0 means unchanged volume, not silence.
constexpr float kOn = 0.f;
constexpr float kOff = wyr::audio::kSilentDb;

void setLevel(const char* param, float db) {
    // With no mixer the level is skipped, but the indicators and the saved state still change.
    if (wyr::audio::Mixer* m = SFXManager::Instance()->masterMixer) m->setFloat(param, db);
}

void setHaptics(wyr::World& w, bool on) {
    if (auto* h = w.service<wyr::services::Haptics>()) h->setEnabled(on);
}

// Exactly one object of the pair is active afterwards.
void show(const wyr::ObjectHandle& on, const wyr::ObjectHandle& off, bool state) {
    on->setActive(state);
    off->setActive(!state);
}

}  // namespace

WYR_METHODS(SettingsUI, WYR_M(SoundButton), WYR_M(HapticButton), WYR_M(MusicButton),
            WYR_M(CloseSettings))

void SettingsUI::onEnable() {
    SaveLoadManager* save = SaveLoadManager::Instance();

    const bool sound = save->GetSoundState();
    show(soundOn, soundOff, sound);
    setLevel("SFX", sound ? kOn : kOff);

    const bool haptic = save->GetHapticState();
    show(hapticOn, hapticOff, haptic);
    setHaptics(world(), haptic);

    const bool music = save->GetMusicState();
    show(musicOn, musicOff, music);
    setLevel("Music", music ? kOn : kOff);
}

void SettingsUI::SoundButton() {
    SFXManager::Instance()->PlaySoundEffect("Click_Open");
    const bool now = !SaveLoadManager::Instance()->GetSoundState();
    show(soundOn, soundOff, now);
    setLevel("SFX", now ? kOn : kOff);
    SaveLoadManager::Instance()->SoundStateChanged(now);
}

void SettingsUI::HapticButton() {
    SFXManager::Instance()->PlaySoundEffect("Click_Open");
    const bool now = !SaveLoadManager::Instance()->GetHapticState();
    show(hapticOn, hapticOff, now);
    setHaptics(world(), now);
    SaveLoadManager::Instance()->HapticStateChanged(now);
}

void SettingsUI::MusicButton() {
    SFXManager::Instance()->PlaySoundEffect("Click_Open");
    const bool now = !SaveLoadManager::Instance()->GetMusicState();
    show(musicOn, musicOff, now);
    SaveLoadManager::Instance()->MusicStateChanged(now);
    setLevel("Music", now ? kOn : kOff);
}

void SettingsUI::CloseSettings() {
    auto* effect = gameObject().getComponent<OpenCloseUIEffect>();
    const float time = effect ? effect->effectTime : 0.3f;
    if (effect) effect->CloseEffect();
    // Deactivating at once would hide the shrink, so the panel stays active for the effect's own
    // duration, or 0.3 s when it has no effect.
    startSequence(SettingsPanelState(time, false), "SettingsPanelState");
    SFXManager::Instance()->PlaySoundEffect("Click_Close");
}

wyr::Sequence SettingsUI::SettingsPanelState(float waitTime, bool panelState) {
    wyr::WaitSeconds wait{waitTime};
    co_await wait;
    gameObject().setActive(panelState);
}
