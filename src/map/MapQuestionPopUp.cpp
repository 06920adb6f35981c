#include "map/MapQuestionPopUp.h"

WYR_METHODS(MapQuestionPopUp, WYR_M(ExitButton), WYR_M(PlayButton))

void MapQuestionPopUp::ExitButton() {
    gameObject().setActive(false);
}

// The pop-up offers the sixth-sense bonus round.
void MapQuestionPopUp::PlayButton() {
    world().loadScene(kBonusRoundScene);
}
