#include "questions/QuestionManager.h"

// Placeholder until the question scene lands.
WYR_METHODS(QuestionManager, WYR_M(showTutorial), WYR_M(showTutorialAnim), WYR_M(NextButton),
            WYR_M(NextButtonAfterAds), WYR_M(OpenSettings))

void QuestionManager::start() {}
void QuestionManager::PrepareQuestion(const QuestionSO&) {}
void QuestionManager::QuestionAnswered() {}
void QuestionManager::showTutorial() {}
void QuestionManager::showTutorialAnim() {}
void QuestionManager::NextButton() {}
void QuestionManager::NextButtonAfterAds() {}
void QuestionManager::OpenSettings() {}
