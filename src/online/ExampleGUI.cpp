#include "online/ExampleGUI.h"

// Placeholder bodies until this room is built.

WYR_METHODS(ExampleGUI, WYR_M(startSDK), WYR_M(newStartLevel), WYR_M(newCompleteLevel), WYR_M(newStartQuestion), WYR_M(newEndQuestion), WYR_M(newStartMiniGame), WYR_M(newEndMiniGame), WYR_M(newRewardedClicked), WYR_M(playButtonPressed))
void ExampleGUI::startSDK() {}
void ExampleGUI::newStartLevel() {}
void ExampleGUI::newCompleteLevel() {}
void ExampleGUI::newStartQuestion() {}
void ExampleGUI::newEndQuestion() {}
void ExampleGUI::newStartMiniGame() {}
void ExampleGUI::newEndMiniGame() {}
void ExampleGUI::newRewardedClicked() {}
void ExampleGUI::sendAdEndGameRevenue(double) {}
void ExampleGUI::sendAdInterRevenue(double) {}
void ExampleGUI::sendAdBoxRevenue(double) {}
void ExampleGUI::sendAdSkinRevenue(double) {}
void ExampleGUI::playButtonPressed() {}
void ExampleGUI::sendEvent(EventType) {}
void ExampleGUI::sendLevelPressedEvent(int) {}
void ExampleGUI::sendLevelAchievedEvent(int) {}
ExampleGUI* ExampleGUI::find() { return nullptr; }
void ExampleGUI::start() {}
