#pragma once
// The map's question pop-up, on the pop-up's own object; bind its buttons to "ExitButton" and
// "PlayButton".
#include "platform/engine/world.h"

class MapQuestionPopUp : public wyr::Component {
    WYR_CLASS(MapQuestionPopUp)
  public:
    void ExitButton();
    void PlayButton();
};
