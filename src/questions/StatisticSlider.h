#pragma once
// The answer statistics display: shares counting from 50 % on a split bar, then the coin reward.
//
// Wiring (scene builder):
//  - StatisticSlider sits on the display object (the question controller's `fakeStatistic`,
//    hidden until the answer) next to a wyr::Slider of its own, whose value shows 30..70.
//  - BGFillBar: an Image with FillMethod::Horizontal (fill origin 0 left, 1 right);
//    maskImage: the marker, positioned in its parent's units; the two percentage labels.
//  - ShowStatistic is started by the statistics store on the store's object; the two
//    CountPercentage runs go on this display object, so it must be active by then.
//  - The reward goes to the scene's one active MoneyUI (none: no reward).
//  - ststisticTextsScript: fillBar = the same BGFillBar; leftText / rightText = the objects of
//    the two percentage labels (their local x is driven, y and z are left alone).
#include "core/SideType.h"
#include "online/AnswerDisplay.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class StatisticSlider : public wyr::Component, public AnswerDisplay {
    WYR_CLASS(StatisticSlider)
  public:
    int leftPercentage = 50;
    float countSpeed = 25;
    wyr::Ref<wyr::Text> leftPercentageText;
    wyr::Ref<wyr::Text> rightPercentageText;
    wyr::Ref<wyr::Image> leftSideBG;
    wyr::Ref<wyr::Image> rightSideBG;
    wyr::Color selectedSideColor;
    wyr::Ref<wyr::Image> BGFillBar;
    SideType selectedSideType = SideType::Left;
    wyr::ObjectHandle maskImage;

    wyr::Sequence ShowStatistic(SideType selectedSide) override;
    wyr::Sequence CountPercentage(float targetPercentage, float currentPercentage, float countSpeed,
                                  wyr::Ref<wyr::Text> text, bool changeSlider);

    int RightPercentage() const { return rightPercentage; }

  private:
    void UpdateBar(float leftShare, bool countingUp);
    int rightPercentage = 0;
};

class ststisticTextsScript : public wyr::Component {
    WYR_CLASS(ststisticTextsScript)
  public:
    wyr::Ref<wyr::Image> fillBar;
    wyr::ObjectHandle leftText;
    wyr::ObjectHandle rightText;

  protected:
    void update() override;
};
