#pragma once
// The settings panel of the question scenes: switches for sound effects, haptics and music, and a
// close button. Showing the panel applies the three saved settings.
//
// Scene wiring: sits on the panel object together with an OpenCloseUIEffect (opens it when shown,
// shrinks it on close). The six indicator objects are required; bind the switches to SoundButton,
// HapticButton and MusicButton and the close button to CloseSettings. Mixer levels go to
// SFXManager's masterMixer, the haptics switch to the world's wyr::services::Haptics.
#include "platform/engine/world.h"

class SettingsUI : public wyr::Component {
    WYR_CLASS(SettingsUI)
  public:
    wyr::ObjectHandle soundOn;
    wyr::ObjectHandle soundOff;
    wyr::ObjectHandle hapticOn;
    wyr::ObjectHandle hapticOff;
    wyr::ObjectHandle musicOn;
    wyr::ObjectHandle musicOff;

    void SoundButton();
    void HapticButton();
    void MusicButton();
    void CloseSettings();
    wyr::Sequence SettingsPanelState(float waitTime, bool panelState);

  protected:
    void onEnable() override;
};
