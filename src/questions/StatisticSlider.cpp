#include "questions/StatisticSlider.h"

// Placeholder bodies until this room is built.

WYR_NO_METHODS(StatisticSlider)
wyr::Sequence StatisticSlider::ShowStatistic(SideType) { co_return; }
wyr::Sequence StatisticSlider::CountPercentage(float, float, float, wyr::Ref<wyr::Text>, bool) { co_return; }

WYR_NO_METHODS(ststisticTextsScript)
void ststisticTextsScript::update() {}
