#pragma once
// Ad-mediation service: start with ids, remote configuration strings, interstitials and rewarded
// videos (load, ready, show with a tag), banner, offer wall, virtual currency, test suite, the
// lifecycle calls, and handlers delivered on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/services/event_log.h"

namespace wyr::services {

struct AdConfig {
    std::string applicationId;
    std::string interstitialZoneId;
    std::string rewardedZoneId;
};

struct AdHandlers {
    std::function<void(const std::string& network, double ecpm)> onBannerReady;
    std::function<void(const std::string& error)> onBannerFail;
    std::function<void(const std::string& network)> onBannerClick;

    std::function<void(const std::string& network, double ecpm)> onInterstitialReady;
    std::function<void(const std::string& error)> onInterstitialFail;
    std::function<void()> onInterstitialShow;
    std::function<void()> onInterstitialFailToShow;
    std::function<void(const std::string& network)> onInterstitialClick;
    std::function<void()> onInterstitialDismiss;
    std::function<void(const std::string& state)> onInterstitialStatusChange;

    std::function<void(const std::string& network, double ecpm)> onVideoReady;
    std::function<void(const std::string& reason)> onVideoFail;
    std::function<void()> onVideoShow;
    std::function<void()> onVideoFailToShow;
    std::function<void(const std::string& network)> onVideoClick;
    std::function<void()> onVideoComplete;
    std::function<void()> onVideoDismiss;
    std::function<void(const std::string& state)> onVideoStatusChange;

    std::function<void(const std::string& network, double ecpm)> onOfferWallReady;
    std::function<void(const std::string& error)> onOfferWallFail;
    std::function<void()> onOfferWallDismiss;
    std::function<void(const std::string& network, const std::string& currency, double amount)>
        onVirtualCurrencySpent;
    std::function<void(const std::string& status)> onPrivacyConsentRequired;
    std::function<void(const std::string& purchaseId, int responseCode)> onPurchaseTrackingResult;
};

enum class BannerPosition { Bottom, Top };

class AdMediation {
  public:
    virtual ~AdMediation() = default;
    AdHandlers handlers;

    virtual void start(
        const AdConfig& config,
        std::function<void(bool success, const std::string& error)> onInitialized) = 0;
    virtual bool started() const = 0;
    virtual void setAttributionUserId(const std::string& id) = 0;
    virtual std::string remoteConfigString(const std::string& key,
                                           const std::string& fallback) const = 0;

    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual void loadRewardedVideo() = 0;
    virtual bool isRewardedVideoReady() const = 0;
    virtual void showRewardedVideo(const std::string& tag) = 0;
    virtual void loadBanner(BannerPosition position) = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void loadOfferWall() = 0;
    virtual bool isOfferWallReady() const = 0;
    virtual void showOfferWall() = 0;
    virtual void spendVirtualCurrency() = 0;
    virtual void startTestSuite(const std::vector<std::string>& zones) = 0;

    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void startAgain() = 0;  // "start" after a stop
    virtual void resume() = 0;
    virtual void destroy() = 0;

    virtual void update(World& world, double dt) = 0;  // timers, the shown ad, handler delivery
};

struct HouseAdSettings {
    double fillRate = 1.0;  // share of requests that fill
    double ecpm = 2.5;
    double fillDelay = 0.5;            // seconds from request to ready
    double interstitialCountdown = 3;  // seconds before the close button shows
    double rewardedSeconds = 5;        // length of a rewarded video
    std::string remoteConfigPath;      // remote-config.json
};

// The local "house" network: fills requests after a delay with the configured fill rate and
// eCPM, and shows its ads as full-screen cards in the game's own window: "InterstitialAd" (close
// button "AdCloseButton" after a countdown) and "RewardedAd" (a countdown that completes; the
// close button dismisses it early without a reward). Every request, fill and show goes to the
// event log.
class HouseAdMediation final : public AdMediation {
  public:
    HouseAdMediation(EventLog& log, HouseAdSettings settings);

    void start(const AdConfig& config,
               std::function<void(bool, const std::string&)> onInitialized) override;
    bool started() const override { return started_; }
    void setAttributionUserId(const std::string& id) override { userId_ = id; }
    std::string remoteConfigString(const std::string& key,
                                   const std::string& fallback) const override;

    void loadInterstitial() override;
    bool isInterstitialReady() const override { return inter_.state == State::Ready; }
    void showInterstitial() override;
    void loadRewardedVideo() override;
    bool isRewardedVideoReady() const override { return video_.state == State::Ready; }
    void showRewardedVideo(const std::string& tag) override;
    void loadBanner(BannerPosition position) override;
    void showBanner() override;
    void hideBanner() override;
    void loadOfferWall() override;
    bool isOfferWallReady() const override { return offerWall_.state == State::Ready; }
    void showOfferWall() override;
    void spendVirtualCurrency() override;
    void startTestSuite(const std::vector<std::string>& zones) override;

    void pause() override { paused_ = true; }
    void stop() override { paused_ = true; }
    void startAgain() override { paused_ = false; }
    void resume() override { paused_ = false; }
    void destroy() override;

    void update(World& world, double dt) override;

    bool showing() const { return static_cast<bool>(overlay_); }
    const std::string& userId() const { return userId_; }
    // Closes the ad on screen as its close button would (tests and QA).
    void closeShownAd();

  private:
    enum class State { Idle, Loading, Ready, Showing };
    enum class Format { Interstitial, Rewarded, Banner, OfferWall };
    struct Slot {
        State state = State::Idle;
        double timer = 0;
    };
    void request(Format f, Slot& s);
    void post(std::function<void()> fn) { pending_.push_back(std::move(fn)); }
    void buildOverlay(World& world, Format f);
    void finishShow(bool completed);
    void logEvent(const std::string& type, const std::string& format, nlohmann::json extra = {});

    EventLog& log_;
    HouseAdSettings settings_;
    AdConfig config_;
    bool started_ = false;
    bool paused_ = false;
    bool destroyed_ = false;
    std::string userId_;
    nlohmann::json remote_ = nlohmann::json::object();
    Slot inter_, video_, banner_, offerWall_;
    bool bannerVisible_ = false;
    std::string shownTag_;
    Format shownFormat_ = Format::Interstitial;
    double shownTime_ = 0;
    bool rewardGiven_ = false;
    ObjectHandle overlay_, closeButton_, countdownText_;
    std::vector<std::function<void()>> pending_;
    World* world_ = nullptr;
    std::function<void(bool, const std::string&)> onInitialized_;
    double initTimer_ = -1;
};

// Checks of the ids and tokens the services take: a 12-character app token and 6-character
// event tokens of lower-case letters and digits; 36-character 8-4-4-4-12 hexadecimal ids.
bool isToken(const std::string& s, size_t length);
bool isUuid(const std::string& s);

// Steps the services each frame (handlers and callbacks reach the game on the main thread).
class ServicesSystem final : public System {
  public:
    Phase phase() const override { return Phase::Late; }
    void step(World& world, double dt) override;
};

}  // namespace wyr::services
