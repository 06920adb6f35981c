#pragma once
// A stand-alone answer preview: a cooling-down fill and a rotate or scale preview of the option
// the preview slider leans to. No other component calls it and it reads no saved data.
//
// Wiring (scene builder, optional): fillLevel carries a filled Image; sliderAnswer carries a
// wyr::Slider centred on 0.5; leftQuestion / rightQuestion carry an Image (tinted) and, for the
// scale preview, a first child; leftFrame / rightFrame carry an Image (alpha switched).
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

class GameManager : public wyr::Component {
    WYR_CLASS(GameManager)
  public:
    bool AnswerRotate = false;
    bool AnswerScale = false;
    wyr::ObjectHandle fillLevel;
    wyr::ObjectHandle settings;
    wyr::ObjectHandle moneyText;
    wyr::ObjectHandle WYR;
    wyr::ObjectHandle questionImage;
    wyr::ObjectHandle leftQuestion;
    wyr::ObjectHandle rightQuestion;
    wyr::ObjectHandle sliderAnswer;
    wyr::ObjectHandle rightFrame;
    wyr::ObjectHandle leftFrame;
    bool coolingDown = false;
    float waitTime = 30;

    void wyrText();

  protected:
    void start() override;
    void update() override;

  private:
    void RotatePreview(bool rightChosen);
    void ScalePreview(bool rightChosen);
    // The preview asks for its 1-second moves every frame; a move already heading to the same
    // place runs on instead of piling up another tween.
    struct Move {
        wyr::TweenHandle tween;
        wyr::Vec3 to;
    };
    Move leftMove_, rightMove_, leftChildMove_, rightChildMove_;
};
