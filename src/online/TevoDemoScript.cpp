/*
 * Runs interstitials, rewarded videos, banners and the offer wall through the world's mediation
 * service, reporting to analytics and the attribution hub. start reads the settings, starts the
 * service and registers handlers; the initialise handler then applies the remote question ratio
 * and asks for the first ads. A show request parks its callback in a member for a later handler to
 * run: dismiss or failed show for an interstitial, completion for a video. With nothing ready, an
 * interstitial request runs its callback at once, while a video request only asks for a load.
 */
#include "online/TevoDemoScript.h"

#include <charconv>
#include <memory>

#include "core/Prefs.h"
#include "online/Analytics.h"
#include "online/ExampleGUI.h"
#include "platform/engine/log.h"
#include "platform/engine/settings.h"

// Bound by name, an interstitial hands over no callback.
WYR_METHODS(TevoDemoScript,
            (::wyr::MethodEntry{
                "ShowInterstitial",
                [](wyr::Component& c) { static_cast<TevoDemoScript&>(c).ShowInterstitial(); },
                {}}),
            WYR_M(LoadRewardedVideo), WYR_M(LoadInterstitial), WYR_M(removeAdsApply),
            WYR_M(LoadBanner), WYR_M(HideBanner), WYR_M(LoadOfferWall), WYR_M(ShowOfferWall),
            WYR_M(SpendVirtualCurrency), WYR_M(StartTestSuite))

namespace {

using wyr::services::AdAction;
using wyr::services::AdType;

// Remote configuration key, also quoted in the warning about a bad ratio. The default below is
// text because it takes the same parsing path as a remote value.
const char* kRatioKey = "Question-Ad Ratio";
const char* kRatioDefault = "3";
// The two tags that earn a reward. They are compared exactly, so a video shown under another
// spelling plays but pays nothing.
const char* kContentUnlock = "contentUnlock";
const char* kDoubleCoin = "doubleCoin";

// from_chars stops at the first character that does not fit, so the end check is what refuses
// "3.5" and "3 " after a 3 has been read. Empty text and numbers too large for int set ec, and "0"
// or "-2" fails the minimum of 1.
std::optional<int> wholeRatio(const std::string& value) {
    int perLevel = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), perLevel);
    if (ec != std::errc() || end != value.data() + value.size() || perLevel < 1)
        return std::nullopt;
    return perLevel;
}

// Shortest text that reads back as the same number: 2.5, 0.0025, 3.
std::string number(double v) {
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

// The handlers send their ad events through here, so one null check covers a world without
// analytics.
void adEvent(AdAction action, AdType type, const std::string& network,
             const std::string& placement) {
    if (auto* analytics = gameAnalytics()) analytics->adEvent(action, type, network, placement);
}

// Handlers hold the manager by reference: the service outlives the scene, and a handler that
// arrives after the manager's scene has gone is dropped.
template <class... A>
std::function<void(A...)> bound(wyr::Ref<TevoDemoScript> self, void (TevoDemoScript::*m)(A...)) {
    return [self, m](A... a) {
        if (TevoDemoScript* t = self.get()) (t->*m)(a...);
    };
}

// The network outlives the scene's ad manager: an ad that became ready under the previous
// scene's manager is still ready, and no new ready handler comes for it. The ready handlers keep
// the network and eCPM of the last ready ad with the network, so the next manager takes them over.
struct ReadyMemory {
    // Empty names and zero eCPMs mean that no ready handler has run yet for that kind of ad.
    std::string interstitialNetwork, videoNetwork;
    double interstitialEcpm = 0, videoEcpm = 0;
};

// A named type instead of a lambda, because RegisterHandlers recovers the memory with
// std::function's target, which needs the exact stored type. Wrapping this in another callable
// would make that lookup return null and lose the remembered values.
struct ReadyHandler {
    wyr::Ref<TevoDemoScript> self;
    std::shared_ptr<ReadyMemory> memory;
    bool video = false;
    void operator()(const std::string& network, double ecpm) const {
        (video ? memory->videoNetwork : memory->interstitialNetwork) = network;
        (video ? memory->videoEcpm : memory->interstitialEcpm) = ecpm;
        // The memory is written before this test, so an ad that becomes ready while no manager
        // exists is still known to the next one.
        if (TevoDemoScript* t = self.get()) {
            if (video)
                t->OnVideoReady(network, ecpm);
            else
                t->OnInterstitialReady(network, ecpm);
        }
    }
};

}  // namespace

TevoDemoScript* TevoDemoScript::find() {
    wyr::World* w = wyr::World::current();
    return w ? w->findObjectOfType<TevoDemoScript>() : nullptr;
}

// Looked up on each use and not cached; callers have to handle null.
wyr::services::AdMediation* TevoDemoScript::Service() const {
    return world().service<wyr::services::AdMediation>();
}

void TevoDemoScript::start() {
    // The first run stores 0, so later runs find the key. Just the value 1 counts as ads removed.
    if (Prefs::HasKey("ads")) {
        isAdsRemoved = Prefs::GetInt("ads") == 1;
    } else {
        isAdsRemoved = false;
        Prefs::SetInt("ads", 0);
    }
    const auto* settings = world().service<wyr::Settings>();
    // The member's current value is the fallback, so a missing setting leaves the mode unchanged.
    if (settings) adsDevMode = settings->getBool("ads.devMode", adsDevMode);
    wyr::log::info("basladi");
    // Kept as a member because StartTestSuite needs the zone ids later. Without settings they stay
    // empty.
    config = {};
    if (settings) {
        config.applicationId = settings->get("ads.applicationId");
        config.interstitialZoneId = settings->get("ads.interstitialZoneId");
        config.rewardedZoneId = settings->get("ads.rewardedZoneId");
    }
    wyr::services::AdMediation* ads = Service();
    if (!ads) return;  // no ad network in this run: every show falls through (see below)
    wyr::Ref<TevoDemoScript> self(this);
    ads->start(config, bound(self, &TevoDemoScript::OnSDKDidInitialize));
    RegisterHandlers(*ads);
}

void TevoDemoScript::RegisterHandlers(wyr::services::AdMediation& ads) {
    wyr::Ref<TevoDemoScript> self(this);
    auto& h = ads.handlers;
    std::shared_ptr<ReadyMemory> memory;
    // This must run before the ready handlers are assigned below, which would destroy the previous
    // one and perhaps the last hold on its memory. Both ready handlers share one memory, so
    // looking at the interstitial's is enough.
    if (const auto* previous = h.onInterstitialReady.target<ReadyHandler>())
        memory = previous->memory;
    if (!memory) memory = std::make_shared<ReadyMemory>();
    // Taken over only while that ad is still ready; otherwise the next ready handler fills these
    // fields. Without this, showing an ad left from the previous scene would report this manager's
    // initial network and eCPM.
    if (ads.isInterstitialReady()) {
        networkNameInters = memory->interstitialNetwork;
        intCpm = memory->interstitialEcpm;
    }
    if (ads.isRewardedVideoReady()) {
        networkNameEndGame = memory->videoNetwork;
        rewEndGamecpm = memory->videoEcpm;
    }
    // Assigning replaces the previous manager's handlers, so events reach one manager at a time.
    h.onBannerReady = bound(self, &TevoDemoScript::OnBannerReady);
    h.onBannerFail = bound(self, &TevoDemoScript::OnBannerFail);
    h.onBannerClick = bound(self, &TevoDemoScript::OnBannerClick);
    // The same memory goes to both ready handlers; the last argument picks which pair of fields
    // each one writes.
    h.onInterstitialReady = ReadyHandler{self, memory, false};
    h.onInterstitialFail = bound(self, &TevoDemoScript::OnInterstitialFail);
    h.onInterstitialShow = bound(self, &TevoDemoScript::OnInterstitialShow);
    h.onInterstitialFailToShow = bound(self, &TevoDemoScript::OnInterstitialFailToShow);
    h.onInterstitialClick = bound(self, &TevoDemoScript::OnInterstitialClick);
    h.onInterstitialDismiss = bound(self, &TevoDemoScript::OnInterstitialDismiss);
    h.onInterstitialStatusChange = bound(self, &TevoDemoScript::OnInterstitialStatusChanged);
    h.onVideoReady = ReadyHandler{self, memory, true};
    h.onVideoFail = bound(self, &TevoDemoScript::OnVideoFail);
    h.onVideoShow = bound(self, &TevoDemoScript::OnVideoShow);
    h.onVideoFailToShow = bound(self, &TevoDemoScript::OnVideoFailToShow);
    h.onVideoClick = bound(self, &TevoDemoScript::OnVideoClick);
    h.onVideoComplete = bound(self, &TevoDemoScript::OnVideoComplete);
    h.onVideoDismiss = bound(self, &TevoDemoScript::OnVideoDismiss);
    h.onVideoStatusChange = bound(self, &TevoDemoScript::OnVideoStatusChanged);
    h.onOfferWallReady = bound(self, &TevoDemoScript::OnOfferWallReady);
    h.onOfferWallFail = bound(self, &TevoDemoScript::OnOfferWallFail);
    h.onOfferWallDismiss = bound(self, &TevoDemoScript::OnOfferWallDismiss);
    h.onVirtualCurrencySpent = bound(self, &TevoDemoScript::OnVirtualCurrencySpent);
    h.onPrivacyConsentRequired = bound(self, &TevoDemoScript::OnPrivacyConsentRequired);
    h.onPurchaseTrackingResult = bound(self, &TevoDemoScript::OnPurchaseTrackingResult);
}

void TevoDemoScript::OnSDKDidInitialize(bool success, const std::string& error) {
    // onApplicationPause leaves the service alone until this is set.
    sdkInitialized = true;
    wyr::log::info(std::string("durum : ") + (success ? "True" : "False") + "Error : " + error);
    wyr::services::AdMediation* ads = Service();
    // The hub, and whoever takes the level length, may be missing from a scene; the other steps
    // still run.
    if (ExampleGUI* hub = ExampleGUI::find(); hub && ads) ads->setAttributionUserId(hub->adid);
    // Without a remote value, or without a service, the ratio is "3", which passes the check in
    // ApplyQuestionAdRatio.
    std::string ratio = ads ? ads->remoteConfigString(kRatioKey, kRatioDefault) : kRatioDefault;
    if (wyr::Text* label = debugText.get()) label->text = ratio;
    // The ratio goes out before the general signal, so listeners of onRemoteConfigApplied run
    // after it has been applied. That signal fires even when the ratio was refused.
    ApplyQuestionAdRatio(ratio);
    onRemoteConfigApplied.invoke();
    LoadInterstitial();
    // Filled ahead, so the first WATCH or double-coin tap of a run plays a video instead of only
    // asking for one.
    LoadRewardedVideo();
}

// Asks with an empty default, unlike OnSDKDidInitialize, so a missing remote value comes back as
// nullopt and not as 3.
std::optional<int> TevoDemoScript::RemoteQuestionPerLevel(const wyr::services::AdMediation* ads) {
    if (!ads) return std::nullopt;
    const std::string value = ads->remoteConfigString(kRatioKey, "");
    return wholeRatio(value);
}

// "4" invokes the listeners with 4; "2.5" or "0" is logged and reaches none of them.
void TevoDemoScript::ApplyQuestionAdRatio(const std::string& value) {
    const std::optional<int> perLevel = wholeRatio(value);
    if (!perLevel) {
        wyr::log::warning(std::string(kRatioKey) + " \"" + value +
                          "\" is not a whole number of 1 or more; questions per level stay");
        return;
    }
    onQuestionAdRatio.invoke(*perLevel);
}

void TevoDemoScript::AfterInterstitial() {
    // Once per ask: a failed show followed by a dismiss must not move the player on twice.
    AdCallback next = std::move(afterInterstitial_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly. This
    // happens before the call, so a callback that asks for another interstitial does not have its
    // new callback wiped afterwards.
    afterInterstitial_ = {};
    if (next) wyr::World::guarded("TevoDemoScript interstitial callback", next);
}

void TevoDemoScript::ShowInterstitial(AdCallback afterAds) {
    // Stored before any check, because each way out below ends in AfterInterstitial or in a
    // handler that calls it. There is one slot: a new ask replaces a callback still waiting.
    afterInterstitial_ = std::move(afterAds);
    if (adsDevMode) {
        AfterInterstitial();
        return;
    }
    if (isAdsRemoved) {
        wyr::log::info("Ads removed: interstitial skipped");
        AfterInterstitial();
        return;
    }
    wyr::log::info("Show interstitial");
    wyr::services::AdMediation* ads = Service();
    if (ads && ads->isInterstitialReady()) {
        // The callback stays parked until OnInterstitialDismiss or OnInterstitialFailToShow.
        ads->showInterstitial();
        return;
    }
    // Nothing to show: ask for the next one and let the player go on instead of waiting on the
    // panel for an ad that may never come.
    LoadInterstitial();
    AfterInterstitial();
}

namespace {
// Shared by the dev-mode path and OnVideoComplete, so both pay for the same tags.
bool rewardsSomething(const std::string& tag) {
    return tag == kContentUnlock || tag == kDoubleCoin;
}
}  // namespace

// isAdsRemoved is not consulted: removing ads stops interstitials, while videos the player asks
// for remain available.
void TevoDemoScript::ShowRewardedVideo(const std::string& tag, AdCallback onReward) {
    wyr::log::info("Show rewarded video: " + tag);
    if (adsDevMode) {
        // Dev mode pays at once without a video, so no ad events or revenue are sent.
        if (rewardsSomething(tag) && onReward)
            wyr::World::guarded("TevoDemoScript reward " + tag, onReward);
        return;
    }
    wyr::services::AdMediation* ads = Service();
    if (ads && ads->isRewardedVideoReady()) {
        // Tag and reward are set before the show, since OnVideoShow and OnVideoComplete read them
        // and receive no arguments of their own.
        RewardedTag = tag;
        reward_ = std::move(onReward);
        ads->showRewardedVideo(tag);
    } else {
        // onReward is not kept, so a video that loads later does not pay for this tap.
        LoadRewardedVideo();  // the player has to press again
    }
}

void TevoDemoScript::LoadRewardedVideo() {
    if (auto* ads = Service()) ads->loadRewardedVideo();
}

void TevoDemoScript::LoadInterstitial() {
    if (auto* ads = Service()) ads->loadInterstitial();
}

// The member takes effect in this scene at once; the preference carries the choice to the next
// start.
void TevoDemoScript::removeAdsApply() {
    isAdsRemoved = true;
    Prefs::SetInt("ads", 1);
}

// Loading is enough to display it: OnBannerReady shows the banner as soon as it arrives.
void TevoDemoScript::LoadBanner() {
    wyr::log::info("Load banner");
    if (auto* ads = Service()) ads->loadBanner(wyr::services::BannerPosition::Bottom);
}

void TevoDemoScript::HideBanner() {
    wyr::log::info("Hide banner");
    if (auto* ads = Service()) ads->hideBanner();
}

void TevoDemoScript::LoadOfferWall() {
    wyr::log::info("Load offer wall");
    if (auto* ads = Service()) ads->loadOfferWall();
}

// When the wall is not ready, the load ends in OnOfferWallReady, which shows it, so the player
// need not press again.
void TevoDemoScript::ShowOfferWall() {
    wyr::log::info("Show offer wall");
    wyr::services::AdMediation* ads = Service();
    if (!ads) return;
    if (ads->isOfferWallReady())
        ads->showOfferWall();
    else
        ads->loadOfferWall();
}

void TevoDemoScript::SpendVirtualCurrency() {
    wyr::log::info("Spend virtual currency");
    if (auto* ads = Service()) ads->spendVirtualCurrency();
}

// Uses the zone ids read in start, so it has to come after that.
void TevoDemoScript::StartTestSuite() {
    wyr::log::info("Start test suite");
    if (auto* ads = Service())
        ads->startTestSuite({config.interstitialZoneId, config.rewardedZoneId});
}

// ---- handlers ----

void TevoDemoScript::OnBannerReady(const std::string& network, double ecpm) {
    wyr::log::info("OnBannerReady called by: " + network + " with ecpm: " + number(ecpm));
    if (auto* ads = Service()) ads->showBanner();
}

void TevoDemoScript::OnBannerFail(const std::string& error) {
    wyr::log::info("OnBannerFail called and error is: " + error);
}

void TevoDemoScript::OnBannerClick(const std::string& network) {
    wyr::log::info("OnBannerClick called by: " + network);
}

// OnInterstitialShow gets no arguments, so the network and eCPM are kept here for its reports.
void TevoDemoScript::OnInterstitialReady(const std::string& network, double ecpm) {
    wyr::log::info("OnInterstitialReady called by: " + network + " with ecpm: " + number(ecpm));
    networkNameInters = network;
    intCpm = ecpm;
}

void TevoDemoScript::OnInterstitialFail(const std::string& error) {
    wyr::log::info("OnInterstitialFail called and error is: " + error);
}

void TevoDemoScript::OnInterstitialShow() {
    wyr::log::info("OnInterstitialShow called");
    // A scene without a hub loses the revenue report, but the analytics event below still goes
    // out.
    if (ExampleGUI* hub = ExampleGUI::find()) hub->sendAdInterRevenue(intCpm);
    adEvent(AdAction::Show, AdType::Interstitial, networkNameInters, "Interstitial");
}

void TevoDemoScript::OnInterstitialFailToShow() {
    wyr::log::info("OnInterstitialFailToShow called");
    adEvent(AdAction::FailedShow, AdType::Interstitial, networkNameInters, "Interstitial");
    // The player leaves the panel anyway; the next level end gets a fresh one.
    LoadInterstitial();
    AfterInterstitial();
}

void TevoDemoScript::OnInterstitialClick(const std::string& network) {
    wyr::log::info("OnInterstitialClick called by: " + network);
    // The event names the network remembered from the ready handler; the argument is only logged.
    adEvent(AdAction::Clicked, AdType::Interstitial, networkNameInters, "Interstitial");
}

// The normal end of an interstitial: the player closed it, so the parked callback runs now.
void TevoDemoScript::OnInterstitialDismiss() {
    wyr::log::info("OnInterstitialDismiss called");
    AfterInterstitial();
}

// Each status change asks for another load, whatever the state says.
void TevoDemoScript::OnInterstitialStatusChanged(const std::string& state) {
    wyr::log::info("OnInterstitialStatusChanged called and state is: " + state);
    LoadInterstitial();
}

// Keeps both values for the later video handlers, as OnInterstitialReady does for interstitials.
void TevoDemoScript::OnVideoReady(const std::string& network, double ecpm) {
    wyr::log::info("OnVideoReady called by: " + network + " with ecpm: " + number(ecpm));
    networkNameEndGame = network;
    rewEndGamecpm = ecpm;
}

void TevoDemoScript::OnVideoFail(const std::string& reason) {
    wyr::log::info("OnVideoFail called and reason is: " + reason);
}

void TevoDemoScript::OnVideoShow() {
    wyr::log::info("OnVideoShow called");
    // The tag given to ShowRewardedVideo doubles as the placement name in analytics.
    adEvent(AdAction::Show, AdType::RewardedVideo, networkNameEndGame, RewardedTag);
}

// Reports the failure and grants nothing; the reward depends on OnVideoComplete.
void TevoDemoScript::OnVideoFailToShow() {
    wyr::log::info("OnVideoFailToShow called");
    adEvent(AdAction::FailedShow, AdType::RewardedVideo, networkNameEndGame, RewardedTag);
}

void TevoDemoScript::OnVideoClick(const std::string& network) {
    wyr::log::info("OnVideoClick called by: " + network);
}

void TevoDemoScript::OnVideoComplete() {
    wyr::log::info("OnVideoComplete called");
    // Sent before the tag check, so analytics hears of each completed video, including those that
    // earn nothing.
    adEvent(AdAction::RewardReceived, AdType::RewardedVideo, networkNameEndGame, RewardedTag);
    if (!rewardsSomething(RewardedTag)) return;  // a tag without a reward earns nothing
    // The asker's reward: endLevelPanelScript.unlockCardAdsButtonSuccess for "contentUnlock",
    // EndMiniGamePanel.DoubleCoinRewardButtonSuccess for "doubleCoin".
    if (reward_) wyr::World::guarded("TevoDemoScript reward " + RewardedTag, reward_);
    // eCPM is the price of a thousand views, so one view at 2.5 is reported as 0.0025. This comes
    // after the tag check, so a video without a reward reports no revenue.
    if (ExampleGUI* hub = ExampleGUI::find()) hub->sendAdEndGameRevenue(rewEndGamecpm / 1000);
}

// Grants nothing: closing a video before it completes earns no reward.
void TevoDemoScript::OnVideoDismiss() {
    wyr::log::info("OnVideoDismiss called");
}

void TevoDemoScript::OnVideoStatusChanged(const std::string& state) {
    wyr::log::info("OnVideoStatusChanged called and state is: " + state);
    LoadRewardedVideo();
}

// Shows the wall as soon as it is ready, whether LoadOfferWall or ShowOfferWall asked for it.
void TevoDemoScript::OnOfferWallReady(const std::string& network, double ecpm) {
    wyr::log::info("OnOfferWallReady called by: " + network + " with ecpm: " + number(ecpm));
    if (auto* ads = Service()) ads->showOfferWall();
}

void TevoDemoScript::OnOfferWallFail(const std::string& error) {
    wyr::log::info("OnOfferWallFail called and error is: " + error);
}

void TevoDemoScript::OnOfferWallDismiss() {
    wyr::log::info("OnOfferWallDismiss called");
}

// Only logged; no balance is changed here.
void TevoDemoScript::OnVirtualCurrencySpent(const std::string& network, const std::string& currency,
                                            double amount) {
    wyr::log::info("OnVirtualCurrencySpent called by: " + network + " currency: " + currency +
                   " amout: " + number(amount));
}

void TevoDemoScript::OnPrivacyConsentRequired(const std::string& status) {
    wyr::log::info("OnPrivacyConsentRequired called and status is: " + status);
}

void TevoDemoScript::OnPurchaseTrackingResult(const std::string& purchaseId, int responseCode) {
    wyr::log::info("OnPurchaseTrackingResult called: " + purchaseId + " " +
                   std::to_string(responseCode));
}

void TevoDemoScript::onApplicationPause(bool paused) {
    wyr::services::AdMediation* ads = Service();
    if (!ads || !sdkInitialized) return;  // nothing to pause before the service has started
    // Going to the background pauses and then stops the service; coming back undoes this in
    // reverse order, starting it again before resuming.
    if (paused) {
        ads->pause();
        ads->stop();
    } else {
        ads->startAgain();
        ads->resume();
    }
}

// The service is destroyed on quitting and not when a scene ends, because it outlives the scene's
// manager.
void TevoDemoScript::onApplicationQuit() {
    if (auto* ads = Service()) ads->destroy();
}
