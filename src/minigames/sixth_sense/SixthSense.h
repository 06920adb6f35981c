#pragma once
// The first sixth-sense game: four circles, ten seconds to feel which one hides the object, then
// the draw, the reveal and "Success!" or "Fail!". It pays nothing and saves nothing.
//
// Wiring (scene builder):
//   timer, Choose, text - the countdown, the prompt and a further instruction label.
//   difficulty - carries the badge Image; difficulties are its pictures (one drawn at start).
//   EndPanel - hidden until the result; its FIRST CHILD carries the result Text.
//   TutorialPanel - carries a FadeGroup, the instructions overlay.
//   confeti - shown on success; circlesArray - the circles, element i with CircleNo i.
//   A result button bound to "Next".
#include <string>
#include <vector>

#include "minigames/sixth_sense/SixthSenseClick.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class SixthSense : public wyr::Component {
    WYR_CLASS(SixthSense)
  public:
    wyr::Ref<SixthSenseClick> sixthSenseClick;
    std::vector<std::string> difficulties;
    wyr::Ref<wyr::Text> timer;
    wyr::Ref<wyr::Text> Choose;
    wyr::Ref<wyr::Text> text;
    wyr::ObjectHandle difficulty;
    float timerC = 10;
    bool timerB = true;
    bool CircleSelected = false;
    wyr::ObjectHandle EndPanel;
    wyr::ObjectHandle TutorialPanel;
    wyr::ObjectHandle confeti;
    std::vector<wyr::Ref<SixthSenseClick>> circlesArray;

    void DifficultyImage();
    void Timer();
    void Circles();
    wyr::Sequence ShowT();
    void Next();

  protected:
    void start() override;
    void update() override;
};
