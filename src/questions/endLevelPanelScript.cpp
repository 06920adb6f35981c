#include "questions/endLevelPanelScript.h"

// Placeholder bodies until this room is built.

WYR_METHODS(endLevelPanelScript, WYR_M(makeEndGame), WYR_M(openPhase), WYR_M(unlockCardCoinButton), WYR_M(unlockCardAdsButton), WYR_M(unlockCardAdsButtonSuccess), WYR_M(unlcokingPhase), WYR_M(nextButtonPressed), WYR_M(nextButtonAfterAds))
void endLevelPanelScript::makeEndGame() {}
wyr::Sequence endLevelPanelScript::openPhase() { co_return; }
void endLevelPanelScript::unlockCardCoinButton() {}
void endLevelPanelScript::unlockCardAdsButton() {}
void endLevelPanelScript::unlockCardAdsButtonSuccess() {}
wyr::Sequence endLevelPanelScript::unlcokingPhase() { co_return; }
void endLevelPanelScript::nextButtonPressed() {}
void endLevelPanelScript::nextButtonAfterAds() {}
void endLevelPanelScript::start() {}
