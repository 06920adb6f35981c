#include "online/VeskoManager.h"

// Placeholder bodies until this room is built.

WYR_METHODS(VeskoManager, WYR_M(LoadQuestionDataFromDB), WYR_M(CalculateChoicePercentage), WYR_M(SaveUserInfoDataToDB))
void VeskoManager::SaveQuestionDataToDB(SideType) {}
wyr::Sequence VeskoManager::LoadQuestionDataFromDB() { co_return; }
void VeskoManager::CalculateChoicePercentage() {}
wyr::Sequence VeskoManager::LoadUserInfoDataFromDB(float) { co_return; }
void VeskoManager::SaveUserInfoDataToDB() {}
void VeskoManager::start() {}
