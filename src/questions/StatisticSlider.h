#pragma once
// The answer statistics display: shares counting from 50 % on a split bar, then the coin reward.
#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class StatisticSlider : public wyr::Component {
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
    int rightPercentage = 0;

    wyr::Sequence ShowStatistic(SideType selectedSide);
    wyr::Sequence CountPercentage(float targetPercentage, float currentPercentage, float countSpeed,
                                  wyr::Ref<wyr::Text> text, bool changeSlider);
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
