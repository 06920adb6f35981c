#pragma once
// The map's question pop-up, on the pop-up's own object; bind its buttons to "ExitButton" (hides
// the pop-up) and "PlayButton" (loads the bonus round, scene kBonusRoundScene).
#include "platform/engine/world.h"

inline constexpr int kBonusRoundScene = 7;

class MapQuestionPopUp : public wyr::Component {
    WYR_CLASS(MapQuestionPopUp)
  public:
    void ExitButton();
    void PlayButton();
};
