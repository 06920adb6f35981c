#pragma once
// Tutorial hands and the start screen.
//
// Scene wiring:
//  - handAnimScript: on the hand object (usually inside the panel); `tutPanel` needs a
//    wyr::FadeGroup; `settingButton` is the question scene's settings button. Bind the panel's
//    dismiss control to exitTutorial.
//  - tapToStarthandAnim: on the hand object; `textObj` is the text that pulses.
//  - StartGameScreenAnim: on the root of the start screen (a canvas drawn over the map) with a
//    wyr::FadeGroup on the same object; `fillbar`, `sol`, `sag` and the four `solSagTargets` live
//    under that root so they survive the load into the map.
#include <array>

#include "core/Singleton.h"
#include "platform/ui/ui.h"

class handAnimScript : public wyr::Component {
    WYR_CLASS(handAnimScript)
  public:
    wyr::ObjectHandle tutPanel;
    wyr::Ref<wyr::Button> settingButton;
    bool secondAnim = false;

    void hideSettings();
    void fixSettings();
    void exitTutorial();
    void tutComplete();
    void Anim();

  protected:
    void start() override;
    void onDisable() override;
};

class tapToStarthandAnim : public wyr::Component {
    WYR_CLASS(tapToStarthandAnim)
  public:
    wyr::ObjectHandle textObj;
    void makeHandAnim();

  protected:
    void start() override;
};

class StartGameScreenAnim : public Singleton2<StartGameScreenAnim> {
    WYR_CLASS(StartGameScreenAnim)
  public:
    wyr::Ref<wyr::Image> fillbar;
    wyr::ObjectHandle sol;
    wyr::ObjectHandle sag;
    std::array<wyr::ObjectHandle, 4> solSagTargets;
    void close();

  protected:
    void start() override;
};
