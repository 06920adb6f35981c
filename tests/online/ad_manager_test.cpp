// The ad manager over the house ad network: start-up and the remote question ratio, interstitials
// at level ends (shown, skipped, unavailable), rewarded videos by tag, revenue and ad events, and
// the application lifecycle.
#include <gtest/gtest.h>

#include <ostream>

#include "online_scene.h"

namespace otest {
namespace {

int count(const std::vector<json>& lines, const std::string& key, const std::string& value) {
    int n = 0;
    for (auto& l : lines) n += l.value(key, "") == value;
    return n;
}

class AdManagerTest : public OnlineScene {
  protected:
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }
};

TEST_F(AdManagerTest, StartsTheNetworkWithTheConfiguredIdsAndTheHubsDeviceId) {
    load();
    EXPECT_EQ(host.store().getInt("ads"), 0);  // written when absent
    EXPECT_FALSE(ads->isAdsRemoved);
    EXPECT_TRUE(host.log().contains("basladi"));
    EXPECT_EQ(ads->config.applicationId, settings.get("ads.applicationId"));
    EXPECT_EQ(ads->config.interstitialZoneId, settings.get("ads.interstitialZoneId"));
    EXPECT_EQ(ads->config.rewardedZoneId, settings.get("ads.rewardedZoneId"));
    EXPECT_FALSE(host.log().containsPrefix("durum"));
    settle();
    EXPECT_TRUE(host.log().contains("durum : TrueError : "));
    ASSERT_FALSE(hub->adid.empty());
    EXPECT_EQ(network->userId(), hub->adid);
    EXPECT_TRUE(network->isInterstitialReady());  // requested by the start-up handler
    EXPECT_EQ(ads->networkNameInters, "house");
    EXPECT_EQ(ads->intCpm, 2.5);
    EXPECT_TRUE(host.log().contains("OnInterstitialReady called by: house with ecpm: 2.5"));
    EXPECT_TRUE(host.log().errors().empty());
}

struct RatioCase {
    const char* name;
    const char* remote;  // remote-config.json, or null for none
    int expectedPerLevel;
    const char* shown;
};
void PrintTo(const RatioCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteRatioTest : public AdManagerTest, public ::testing::WithParamInterface<RatioCase> {};

// The scene configures four questions per level; the remote value (or its default "3") replaces
// it only when it is a whole number of at least 1, and the bar is redrawn for the new length.
TEST_P(RemoteRatioTest, SetsTheLevelLengthOfTheCurrentScene) {
    const RatioCase& c = GetParam();
    if (c.remote) remoteConfig(c.remote);
    parts.questionPerLevel = 4;
    load(3);
    EXPECT_FLOAT_EQ(progress->fillAmount, 2.f / 4);
    settle();
    EXPECT_EQ(qm->questionPerLevel, c.expectedPerLevel);
    EXPECT_EQ(debugText->text, c.shown);
    // Question 3 of the level: two answered before it, out of the new length.
    EXPECT_FLOAT_EQ(progress->fillAmount, 2.f / c.expectedPerLevel);
    // The level now ends with its n-th question, not before.
    host.store().setInt("question", c.expectedPerLevel - 1);
    bar->FillLevelBar(0);
    EXPECT_FALSE(bar->levelAchieved);
    host.store().setInt("question", c.expectedPerLevel);
    bar->FillLevelBar(0);
    EXPECT_TRUE(bar->levelAchieved);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RemoteRatioTest,
    ::testing::Values(RatioCase{"none", nullptr, 3, "3"},
                      RatioCase{"five", R"({"Question-Ad Ratio": "5"})", 5, "5"},
                      RatioCase{"fiveAsNumber", R"({"Question-Ad Ratio": 5})", 5, "5"},
                      RatioCase{"word", R"({"Question-Ad Ratio": "many"})", 4, "many"},
                      RatioCase{"fraction", R"({"Question-Ad Ratio": "2.5"})", 4, "2.5"},
                      RatioCase{"zero", R"({"Question-Ad Ratio": "0"})", 4, "0"},
                      RatioCase{"trailing", R"({"Question-Ad Ratio": "5 "})", 4, "5 "}),
    [](const auto& info) { return info.param.name; });

TEST_F(AdManagerTest, InterstitialShownAndClosedLeadsToTheMapWithItsEcpmAsRevenue) {
    load();
    settle();
    panel->nextButtonPressed();
    host.frame();
    EXPECT_TRUE(host.log().contains("Show interstitial"));
    ASSERT_TRUE(host.find("InterstitialAd"));
    EXPECT_EQ(mapLoads, 0);  // the panel waits for the ad to be dismissed
    auto rev = revenue();
    ASSERT_EQ(rev.size(), 1u);
    EXPECT_EQ(rev[0]["token"], token("adInterRevenue"));
    EXPECT_DOUBLE_EQ(rev[0]["revenue"].get<double>(), 2.5);
    EXPECT_EQ(rev[0]["currency"], "USD");
    auto adEvents = logged("analytics", "ad");
    ASSERT_EQ(adEvents.size(), 1u);
    EXPECT_EQ(adEvents[0]["action"], "show");
    EXPECT_EQ(adEvents[0]["adType"], "interstitial");
    EXPECT_EQ(adEvents[0]["network"], "house");
    EXPECT_EQ(adEvents[0]["placement"], "Interstitial");

    host.advance(3.1);  // the close button waits for the countdown
    ASSERT_TRUE(host.tap("AdCloseButton"));
    host.frame();
    EXPECT_TRUE(onMap());
    EXPECT_EQ(mapLoads, 1);
    EXPECT_EQ(host.store().getInt("endGameContent"), 1);
}

// Every scene brings its own ad manager, while ads made ready under the previous one stay ready.
TEST_F(AdManagerTest, AdsReadyBeforeASceneChangeKeepTheirNetworkAndEcpm) {
    load();
    settle();
    loadRewarded();
    ASSERT_TRUE(network->isInterstitialReady());
    host.world().loadScene(1);
    host.frame();
    settle();
    EXPECT_EQ(ads->networkNameInters, "house");
    EXPECT_EQ(ads->intCpm, 2.5);
    EXPECT_EQ(ads->networkNameEndGame, "house");
    EXPECT_EQ(ads->rewEndGamecpm, 2.5);
    ads->ShowRewardedVideo("doubleCoin");  // paid; leaves the panel's interstitial due
    host.advance(5.5);
    panel->nextButtonPressed();
    host.frame();
    auto rev = revenue();
    ASSERT_EQ(rev.size(), 2u);
    EXPECT_DOUBLE_EQ(rev[0]["revenue"].get<double>(), 2.5 / 1000);
    EXPECT_DOUBLE_EQ(rev[1]["revenue"].get<double>(), 2.5);
    for (auto& e : logged("analytics", "ad")) EXPECT_EQ(e["network"], "house");
}

class AdsRemovedTest : public AdManagerTest, public ::testing::WithParamInterface<bool> {};

// Interstitials switched off, by the saved key or by the remove-ads button: straight to the map.
TEST_P(AdsRemovedTest, SkipsTheInterstitial) {
    bool byButton = GetParam();
    if (!byButton) host.store().setInt("ads", 1);
    load();
    settle();
    if (byButton) {
        EXPECT_FALSE(ads->isAdsRemoved);
        ads->removeAdsApply();
        EXPECT_EQ(host.store().getInt("ads"), 1);
    }
    EXPECT_TRUE(ads->isAdsRemoved);
    panel->nextButtonPressed();
    host.frame();
    EXPECT_TRUE(onMap());
    EXPECT_TRUE(host.log().contains("Ads removed: interstitial skipped"));
    EXPECT_FALSE(host.log().contains("Show interstitial"));
    EXPECT_EQ(count(logged("ads", "show"), "format", "interstitial"), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, AdsRemovedTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "removeAdsApply" : "stored"; });

TEST_F(AdManagerTest, DevModeGrantsAtOnceWithoutRevenueOrAdEvents) {
    settings.set("ads.devMode", "true");
    load();
    settle();
    ASSERT_TRUE(ads->adsDevMode);
    panel->unlockCardAdsButton();
    EXPECT_TRUE(panel->isRewardedWatched);  // no video, no frame needed
    EXPECT_TRUE(panel->unlockedPanel->activeSelf());
    int doubled = 0, other = 0;
    ads->ShowRewardedVideo("doubleCoin", [&] { ++doubled; });
    ads->ShowRewardedVideo("spin", [&] { ++other; });
    EXPECT_EQ(doubled, 1);
    EXPECT_EQ(other, 0);
    host.log().clear();
    panel->nextButtonPressed();
    EXPECT_TRUE(host.log().lines().empty());  // not even the step line
    host.frame();
    EXPECT_TRUE(onMap());
    EXPECT_TRUE(revenue().empty());
    EXPECT_TRUE(logged("analytics", "ad").empty());
    EXPECT_TRUE(logged("ads", "show").empty());
    EXPECT_TRUE(host.log().errors().empty());
}

struct RewardCase {
    const char* name;
    const char* tag;
    bool watchedToTheEnd;
    bool rewarded;  // the asker's reward ran (once)
    bool paid;      // revenue of eCPM / 1000
};
void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedTest : public AdManagerTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedTest, RewardAndRevenueOnlyForACompletedVideoWithAKnownTag) {
    const RewardCase& c = GetParam();
    load();
    settle();
    loadRewarded();
    int rewards = 0;
    // The level-end panel hands over its unlock; any other asker its own reward.
    if (std::string(c.tag) == "contentUnlock")
        panel->unlockCardAdsButton();
    else
        ads->ShowRewardedVideo(c.tag, [&] { ++rewards; });
    EXPECT_TRUE(host.log().contains(std::string("Show rewarded video: ") + c.tag));
    EXPECT_EQ(ads->RewardedTag, c.tag);
    host.advance(1);
    ASSERT_TRUE(host.find("RewardedAd"));
    if (c.watchedToTheEnd) {
        host.advance(4.5);
    } else {
        ASSERT_TRUE(host.tap("AdCloseButton"));
        host.frame();
    }
    EXPECT_FALSE(host.find("RewardedAd"));
    if (std::string(c.tag) == "contentUnlock") {
        rewards = panel->isRewardedWatched ? 1 : 0;
        EXPECT_EQ(panel->unlockedPanel->activeSelf(), c.rewarded);
    }
    EXPECT_EQ(rewards, c.rewarded ? 1 : 0);

    auto rev = revenue();
    ASSERT_EQ(rev.size(), c.paid ? 1u : 0u);
    if (c.paid) {
        EXPECT_EQ(rev[0]["token"], token("adEndGameRevenue"));
        EXPECT_DOUBLE_EQ(rev[0]["revenue"].get<double>(), 2.5 / 1000);
        EXPECT_EQ(rev[0]["currency"], "USD");
    }
    auto adEvents = logged("analytics", "ad");
    ASSERT_EQ(adEvents.size(), c.watchedToTheEnd ? 2u : 1u);
    EXPECT_EQ(adEvents[0]["action"], "show");
    if (c.watchedToTheEnd) {
        EXPECT_EQ(adEvents[1]["action"], "reward received");
    }
    for (auto& e : adEvents) {
        EXPECT_EQ(e["adType"], "rewarded video");
        EXPECT_EQ(e["network"], "house");
        EXPECT_EQ(e["placement"], c.tag);
    }
    EXPECT_EQ(mapLoads, 0);
    host.advance(0.6);
    EXPECT_TRUE(network->isRewardedVideoReady());  // the status change asked for the next one
    EXPECT_TRUE(host.log().errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tags, RewardedTest,
    ::testing::Values(RewardCase{"contentUnlock", "contentUnlock", true, true, true},
                      RewardCase{"closedEarly", "contentUnlock", false, false, false},
                      RewardCase{"otherTag", "spin", true, false, false},
                      RewardCase{"doubleCoin", "doubleCoin", true, true, true}),
    [](const auto& info) { return info.param.name; });

// The start-up asks for a video at once, so the first tap of a run can play one.
TEST_F(AdManagerTest, StartUpFillsARewardedVideoAhead) {
    load();
    settle();
    EXPECT_EQ(count(logged("ads", "request"), "format", "rewarded"), 1);
    EXPECT_TRUE(network->isRewardedVideoReady());
    panel->unlockCardAdsButton();
    host.advance(5.5);
    EXPECT_TRUE(panel->isRewardedWatched);
}

TEST_F(AdManagerTest, NoRewardedVideoReadyRequestsOneAndGivesNothing) {
    house.fillRate = 0;
    load();
    settle();
    ASSERT_FALSE(network->isRewardedVideoReady());
    panel->unlockCardAdsButton();
    host.frame();
    EXPECT_FALSE(panel->isRewardedWatched);
    EXPECT_FALSE(host.find("RewardedAd"));
    EXPECT_EQ(count(logged("ads", "request"), "format", "rewarded"), 2);  // start-up, then the tap
    // The click itself is reported to attribution.
    EXPECT_EQ(count(logged("attribution", "event"), "token", token("rewardedClicked")), 1);
}

class NoInterstitialTest : public AdManagerTest,
                           public ::testing::WithParamInterface<const char*> {};

// However the interstitial fails to appear, leaving the panel reaches the map at once.
TEST_P(NoInterstitialTest, NeverKeepsThePlayerOnThePanel) {
    std::string c = GetParam();
    if (c == "noFill") house.fillRate = 0;
    if (c == "noNetwork") withAdNetwork = false;
    load();
    if (c != "beforeStartUp") settle();
    if (c == "failsToShow") {
        loadRewarded();  // another ad on screen: the network refuses to show the interstitial
        ads->ShowRewardedVideo("contentUnlock");
        host.frame();
        ASSERT_TRUE(network->isInterstitialReady());
    }
    int requestsBefore =
        c == "noNetwork" ? 0 : count(logged("ads", "request"), "format", "interstitial");
    panel->nextButtonPressed();
    // Network answers arrive after the frame's scene load: the map follows one frame later.
    host.frame();
    host.frame();
    EXPECT_TRUE(onMap());
    EXPECT_EQ(mapLoads, 1);
    if (c == "noFill") {
        EXPECT_EQ(count(logged("ads", "request"), "format", "interstitial"), requestsBefore + 1);
    }
    if (c == "failsToShow") {
        auto adEvents = logged("analytics", "ad");
        EXPECT_EQ(count(adEvents, "action", "failed show"), 1);
        EXPECT_TRUE(revenue().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, NoInterstitialTest,
                         ::testing::Values("noFill", "beforeStartUp", "failsToShow", "noNetwork"));

TEST_F(AdManagerTest, SceneWithoutTheHubPlaysOnWithTheEventsDropped) {
    remoteConfig(R"({"Question-Ad Ratio": "5"})");
    parts.hub = false;
    load();
    settle();
    EXPECT_TRUE(host.log().contains("durum : TrueError : "));
    EXPECT_EQ(network->userId(), "");
    EXPECT_EQ(qm->questionPerLevel, 5);
    panel->nextButtonPressed();
    host.advance(3.1);
    ASSERT_TRUE(host.tap("AdCloseButton"));
    host.frame();
    EXPECT_TRUE(onMap());
    EXPECT_TRUE(logged("attribution").empty());  // never started, nothing sent
    EXPECT_EQ(count(logged("analytics", "ad"), "action", "show"), 1);
    EXPECT_TRUE(host.log().errors().empty());
}

TEST_F(AdManagerTest, SceneWithoutQuestionsStartsUpWithoutMakingAController) {
    remoteConfig(R"({"Question-Ad Ratio": "5"})");
    parts.questions = false;
    parts.panel = false;
    load();
    settle();
    EXPECT_EQ(debugText->text, "5");
    EXPECT_EQ(host.world().findObjectOfType<QuestionManager>(), nullptr);
    EXPECT_EQ(QuestionManager::registered(), nullptr);
    EXPECT_TRUE(network->isInterstitialReady());
    // An interstitial dismissed with no panel to return to goes nowhere.
    ads->ShowInterstitial();
    host.advance(3.1);
    ASSERT_TRUE(host.tap("AdCloseButton"));
    host.frame();
    EXPECT_EQ(mapLoads, 0);
    EXPECT_TRUE(host.log().errors().empty());
}

TEST_F(AdManagerTest, PauseAndResumeReachTheNetworkOnlyAfterItsStartUp) {
    load();
    host.world().notifyPause(true);  // still starting: ignored, so the start-up goes on
    host.advance(0.2);
    ASSERT_TRUE(host.log().contains("durum : TrueError : "));
    host.world().notifyPause(true);  // now paused: the requested interstitial does not fill
    host.advance(1);
    EXPECT_FALSE(network->isInterstitialReady());
    host.world().notifyPause(false);
    host.advance(0.6);
    EXPECT_TRUE(network->isInterstitialReady());
    host.world().notifyQuit();
    EXPECT_FALSE(network->started());
}

// Every handler writes its line with its arguments; ready handlers keep network and eCPM.
TEST_F(AdManagerTest, HandlerLogLines) {
    load();
    settle();
    auto& h = network->handlers;
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    const Case cases[] = {
        {[&] { h.onInterstitialReady("netA", 1.25); },
         "OnInterstitialReady called by: netA with ecpm: 1.25"},
        {[&] { h.onVideoReady("netB", 3); }, "OnVideoReady called by: netB with ecpm: 3"},
        {[&] { h.onVideoFail("no fill"); }, "OnVideoFail called and reason is: no fill"},
        {[&] { h.onInterstitialFail("timeout"); },
         "OnInterstitialFail called and error is: timeout"},
        {[&] { h.onBannerClick("netC"); }, "OnBannerClick called by: netC"},
        {[&] { h.onVirtualCurrencySpent("netD", "gems", 12.5); },
         "OnVirtualCurrencySpent called by: netD currency: gems amout: 12.5"},
        {[&] { h.onPurchaseTrackingResult("order-7", 200); },
         "OnPurchaseTrackingResult called: order-7 200"},
        {[&] { h.onPrivacyConsentRequired("unknown"); },
         "OnPrivacyConsentRequired called and status is: unknown"},
        {[&] { h.onVideoDismiss(); }, "OnVideoDismiss called"},
    };
    for (const Case& c : cases) {
        host.log().clear();
        c.call();
        EXPECT_TRUE(host.log().contains(c.line)) << c.line;
    }
    EXPECT_EQ(ads->networkNameInters, "netA");
    EXPECT_EQ(ads->intCpm, 1.25);
    EXPECT_EQ(ads->networkNameEndGame, "netB");
    EXPECT_EQ(ads->rewEndGamecpm, 3);
    h.onInterstitialClick("netA");
    EXPECT_EQ(count(logged("analytics", "ad"), "action", "clicked"), 1);
}

}  // namespace
}  // namespace otest
