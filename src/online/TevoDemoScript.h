#pragma once
// The ad manager: starts the ad-mediation service when its scene starts, shows interstitials at
// level ends and rewarded videos with tags, reads "Question-Ad Ratio" from the remote
// configuration into the scene's question controller, and reports revenue and ad events.
//
// Wiring: ids and "ads.devMode" come from the settings world service; debugText is an optional
// label showing the remote value.
//
// Calls back: whoever asks for an ad hands over what to do when it ends (the reward of a
// completed video, the way on after an interstitial), and the remote level length goes out
// through onQuestionAdRatio / onRemoteConfigApplied, which the scene binds. So this file knows
// no panel and no question controller: the dependency runs from them to here only.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/world.h"
#include "platform/services/ad_mediation.h"
#include "platform/ui/ui.h"

class TevoDemoScript : public wyr::Component {
    WYR_CLASS(TevoDemoScript)
  public:
    wyr::services::AdConfig config;
    double rewEndGamecpm = 0;
    double intCpm = 0;
    std::string networkNameEndGame;
    std::string networkNameInters;
    std::string RewardedTag;
    bool adsDevMode = false;
    bool isAdsRemoved = false;
    wyr::Ref<wyr::Text> debugText;

    // Run when the ad this was handed over with ends as the caller wanted (reward earned, or the
    // interstitial over: dismissed, skipped or not available). Each receiver checks that it
    // still exists; an empty one does nothing.
    using AdCallback = std::function<void()>;
    // The remote "Question-Ad Ratio" once the service has started, when it is a whole number of
    // 1 or more; then onRemoteConfigApplied, whatever the value was.
    wyr::SceneEventOf<int> onQuestionAdRatio;
    wyr::SceneEvent onRemoteConfigApplied;
    // "Question-Ad Ratio" as the service holds it now (it keeps the configuration of its last
    // start, so a scene can read it while it is built): none before a start, or when the value
    // is not a whole number of 1 or more.
    static std::optional<int> RemoteQuestionPerLevel(const wyr::services::AdMediation* ads);

    void ShowInterstitial(AdCallback afterAds = {});
    void ShowRewardedVideo(const std::string& tag, AdCallback onReward = {});
    void LoadRewardedVideo();
    void LoadInterstitial();
    void removeAdsApply();
    void LoadBanner();
    void HideBanner();
    void LoadOfferWall();
    void ShowOfferWall();
    void SpendVirtualCurrency();
    void StartTestSuite();

    // Start-up handler of the ad-mediation service.
    void OnSDKDidInitialize(bool success, const std::string& error);

    // Handlers of the ad-mediation service (registered in start).
    void OnBannerReady(const std::string& network, double ecpm);
    void OnBannerFail(const std::string& error);
    void OnBannerClick(const std::string& network);
    void OnInterstitialReady(const std::string& network, double ecpm);
    void OnInterstitialFail(const std::string& error);
    void OnInterstitialShow();
    void OnInterstitialFailToShow();
    void OnInterstitialClick(const std::string& network);
    void OnInterstitialDismiss();
    void OnInterstitialStatusChanged(const std::string& state);
    void OnVideoReady(const std::string& network, double ecpm);
    void OnVideoFail(const std::string& reason);
    void OnVideoShow();
    void OnVideoFailToShow();
    void OnVideoClick(const std::string& network);
    void OnVideoComplete();
    void OnVideoDismiss();
    void OnVideoStatusChanged(const std::string& state);
    void OnOfferWallReady(const std::string& network, double ecpm);
    void OnOfferWallFail(const std::string& error);
    void OnOfferWallDismiss();
    void OnVirtualCurrencySpent(const std::string& network, const std::string& currency,
                                double amount);
    void OnPrivacyConsentRequired(const std::string& status);
    void OnPurchaseTrackingResult(const std::string& purchaseId, int responseCode);

    // The scene's ad manager, or null.
    static TevoDemoScript* find();

  protected:
    void start() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

  private:
    wyr::services::AdMediation* Service() const;
    void RegisterHandlers(wyr::services::AdMediation& ads);
    void ApplyQuestionAdRatio(const std::string& value);
    void AfterInterstitial();
    bool sdkInitialized = false;    // the start-up handler has run
    AdCallback afterInterstitial_;  // of the last ShowInterstitial, run once
    AdCallback reward_;             // of the video shown with RewardedTag
};
