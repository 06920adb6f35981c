#include "online/TevoDemoScript.h"

// Placeholder bodies until this room is built.

WYR_METHODS(TevoDemoScript, WYR_M(ShowInterstitial), WYR_M(LoadRewardedVideo), WYR_M(LoadInterstitial), WYR_M(removeAdsApply), WYR_M(LoadBanner), WYR_M(HideBanner), WYR_M(LoadOfferWall), WYR_M(ShowOfferWall), WYR_M(SpendVirtualCurrency), WYR_M(StartTestSuite))
void TevoDemoScript::ShowInterstitial() {}
void TevoDemoScript::ShowRewardedVideo(const std::string&) {}
void TevoDemoScript::LoadRewardedVideo() {}
void TevoDemoScript::LoadInterstitial() {}
void TevoDemoScript::removeAdsApply() {}
void TevoDemoScript::LoadBanner() {}
void TevoDemoScript::HideBanner() {}
void TevoDemoScript::LoadOfferWall() {}
void TevoDemoScript::ShowOfferWall() {}
void TevoDemoScript::SpendVirtualCurrency() {}
void TevoDemoScript::StartTestSuite() {}
TevoDemoScript* TevoDemoScript::find() { return nullptr; }
void TevoDemoScript::start() {}
void TevoDemoScript::onApplicationPause(bool) {}
void TevoDemoScript::onApplicationQuit() {}
