#pragma once
// The ad manager: interstitials, rewarded videos with tags, banner, offer wall, remote config.
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class TevoDemoScript : public wyr::Component {
    WYR_CLASS(TevoDemoScript)
public:
    double rewEndGamecpm = 0;
    double intCpm = 0;
    std::string networkNameEndGame;
    std::string networkNameInters;
    std::string RewardedTag;
    bool adsDevMode = false;
    bool isAdsRemoved = false;
    wyr::Ref<wyr::Text> debugText;

    void ShowInterstitial();
    void ShowRewardedVideo(const std::string& tag);
    void LoadRewardedVideo();
    void LoadInterstitial();
    void removeAdsApply();
    void LoadBanner();
    void HideBanner();
    void LoadOfferWall();
    void ShowOfferWall();
    void SpendVirtualCurrency();
    void StartTestSuite();

    // The scene's ad manager, or null.
    static TevoDemoScript* find();

protected:
    void start() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;
};
