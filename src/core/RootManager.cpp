#include "core/RootManager.h"

#include "online/VeskoManager.h"

WYR_NO_METHODS(RootManager)

void RootManager::start() {
    // Hosted here, not on the store, so the count survives the scene change that follows.
    startSequence(VeskoManager::Instance()->LoadUserInfoDataFromDB(2), "LoadUserInfoDataFromDB");
}
