/*
 * Runs the house ads, attribution and analytics services against files in a temporary directory,
 * then checks callbacks and the event log. Requests are answered later, not inside the call: the
 * ad tests move a `TestHost` through frames and seconds, the attribution tests call `update()`.
 * Callbacks append short strings to a vector, so one comparison checks both which answers came and
 * their order. What reached disk is read back as one JSON object per line.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/services/ad_mediation.h"
#include "platform/services/attribution.h"
#include "platform/services/local_analytics.h"
#include "platform/testing/test_host.h"
#include "support/temp_dir.h"

using namespace wyr;
using namespace wyr::services;
namespace fs = std::filesystem;

namespace {

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("wyr-services") {}
};

// Blank or malformed lines make `parse` throw, which fails the test, so a plain read also proves
// each line is valid JSON. A file that can't be opened gives an empty vector, so callers check the
// size before they index.
std::vector<nlohmann::json> readLog(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct HouseAdsTest : ::testing::Test {
    // Members are built in this order: `log` takes its path from `dir`, so `dir` has to come
    // first. `ads` is given `log` and is destroyed before it.
    TempDir dir;
    EventLog log{(dir.path / "events.jsonl").string()};
    TestHost host;
    std::unique_ptr<HouseAdMediation> ads;
    std::vector<std::string> calls;

    void SetUp() override {
        HouseAdSettings s;
        s.remoteConfigPath = (dir.path / "remote-config.json").string();
        ads = std::make_unique<HouseAdMediation>(log, s);
        // No test updates `ads` by hand; its timers and answers move on with the host's frames, so
        // it is registered with the world before any `start`.
        host.world().setService<AdMediation>(ads.get());
        host.world().system<ServicesSystem>();
        auto& h = ads->handlers;
        h.onInterstitialReady = [this](const std::string& n, double e) {
            // `std::to_string` prints a double with six decimals, so a price of 2.5 is recorded as
            // "2.500000".
            calls.push_back("iready " + n + " " + std::to_string(e));
        };
        h.onInterstitialShow = [this] { calls.push_back("ishow"); };
        h.onInterstitialDismiss = [this] { calls.push_back("idismiss"); };
        h.onVideoReady = [this](const std::string&, double) { calls.push_back("vready"); };
        h.onVideoComplete = [this] { calls.push_back("vcomplete"); };
        h.onVideoDismiss = [this] { calls.push_back("vdismiss"); };
        h.onInterstitialFailToShow = [this] { calls.push_back("ifailshow"); };
    }
    void startAds() {
        bool inited = false;
        ads->start({}, [&](bool ok, const std::string&) { inited = ok; });
        // The start answer needs time to pass. A failed assertion below leaves only this helper,
        // not the test that called it.
        host.advance(0.2);
        ASSERT_TRUE(inited);
    }
};

TEST_F(HouseAdsTest, InterstitialFillsShowsAndDismissesAfterCountdown) {
    startAds();
    ads->showInterstitial();
    host.frame();
    EXPECT_EQ(calls.back(), "ifailshow");  // nothing loaded yet
    ads->loadInterstitial();
    host.advance(0.6);
    ASSERT_TRUE(ads->isInterstitialReady());
    ads->showInterstitial();
    host.frame();
    EXPECT_TRUE(host.find("InterstitialAd"));
    EXPECT_FALSE(host.find("AdCloseButton"));  // waits for the countdown
    host.advance(3.1);
    ASSERT_TRUE(host.tap("AdCloseButton"));
    host.frame();
    EXPECT_FALSE(host.find("InterstitialAd"));
    // Comparing the whole list also proves that nothing was reported twice and that the early
    // failed show left no later answer.
    EXPECT_EQ(calls, (std::vector<std::string>{"ifailshow", "iready house 2.500000", "ishow",
                                               "idismiss"}));
}

TEST_F(HouseAdsTest, RewardedCompletesOrIsDismissedEarlyWithoutReward) {
    startAds();
    ads->loadRewardedVideo();
    host.advance(0.6);
    ads->showRewardedVideo("contentUnlock");
    // One second in, the rewarded ad can already be closed but has not yet earned its reward.
    host.advance(1);
    ASSERT_TRUE(host.tap("AdCloseButton"));
    host.frame();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "vcomplete"), 0);
    EXPECT_EQ(calls.back(), "vdismiss");
    ads->loadRewardedVideo();
    host.advance(0.6);
    ads->showRewardedVideo("contentUnlock");
    // No tap this time: the ad runs out within 5.2 seconds, rewards and removes itself. The count
    // of 1 covers the whole test, so it also shows that the early close added none.
    host.advance(5.2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "vcomplete"), 1);
    EXPECT_FALSE(host.find("RewardedAd"));
}

TEST_F(HouseAdsTest, RemoteConfigFromFileAndMalformedFileFallsBack) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // `startAds` reads it.
    std::ofstream(dir.path / "remote-config.json") << R"({"Question-Ad Ratio": "5"})";
    startAds();
    EXPECT_EQ(ads->remoteConfigString("Question-Ad Ratio", "3"), "5");
    EXPECT_EQ(ads->remoteConfigString("Other", "x"), "x");
    std::ofstream(dir.path / "remote-config.json") << "{not json";
    // Starting again rereads the file, and the checks follow without a frame, so the read happens
    // inside `start`. The "5" from the first read must not survive: the caller's default "3" comes
    // back.
    ads->start({}, [](bool, const std::string&) {});
    EXPECT_TRUE(host.log().containsPrefix("Remote configuration "));
    EXPECT_EQ(ads->remoteConfigString("Question-Ad Ratio", "3"), "3");
}

// A remote configuration path that is a directory: one line, defaults, and the ad manager still
// starts fully (ads fill and show).
TEST_F(HouseAdsTest, RemoteConfigThatIsADirectoryIsOneLineAndDefaults) {
    fs::create_directory(dir.path / "remote-config.json");
    startAds();
    EXPECT_EQ(host.log().errors(),
              (std::vector<std::string>{"Remote configuration " +
                                        (dir.path / "remote-config.json").string() +
                                        " is not a regular file; defaults apply"}));
    EXPECT_EQ(ads->remoteConfigString("Question-Ad Ratio", "3"), "3");
    ads->loadInterstitial();
    host.advance(1);
    EXPECT_TRUE(ads->isInterstitialReady());
}

// A device id that is not ours (damaged, binary, hand-edited) would break every event that
// carries it: a new one is made, with one line.
TEST(AttributionTest, InvalidDeviceIdIsReplacedWithOneLine) {
    // Each breaks the format in its own way: bytes that are not UTF-8, the right length but a
    // letter outside lowercase hex, and hex digits that are too few.
    for (std::string bad : {std::string("\xff\xfe not text at all, 32 bytes!"),
                            std::string(32, 'G'), std::string("abc")}) {
        TempDir dir;
        std::ofstream(dir.path / "device-id") << bad << '\n';
        EventLog log((dir.path / "events.jsonl").string());
        LocalAttribution attr(log, dir.path.string());
        wyr::LogCapture cap;
        attr.start({});
        EXPECT_EQ(attr.adid().size(), 32u);
        EXPECT_EQ(attr.adid().find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(cap.errors().size(), 1u);
        auto lines = readLog(dir.path / "events.jsonl");  // valid JSON with the new id
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0]["adid"], attr.adid());
    }
}

TEST(AttributionTest, EventsAreLoggedAndAnsweredOnTheMainThread) {
    TempDir dir;
    EventLog log((dir.path / "events.jsonl").string());
    LocalAttribution attr(log, dir.path.string());
    std::vector<std::string> got;
    AttributionConfig cfg;
    cfg.onEventTracked = [&](const AttributionEventSuccess& s) {
        got.push_back(*s.message + " " + *s.eventToken);
    };
    cfg.onSessionTracked = [&](const AttributionSessionSuccess& s) { got.push_back(*s.message); };
    cfg.onAttributionChanged = [&](const AttributionData& d) {
        got.push_back("attr " + *d.network);
    };
    attr.start(cfg);
    std::string id = attr.adid();
    EXPECT_EQ(id.size(), 32u);
    AttributionEvent e{"abc123", {}, {}};
    e.setRevenue(2.5, "USD");
    attr.trackEvent(e);
    // Covers the answers to `start` as well, since its session and attribution callbacks wait for
    // `update()` too.
    EXPECT_TRUE(got.empty());  // delivered by update, not inside the call
    attr.update();
    EXPECT_EQ(
        got, (std::vector<std::string>{"session tracked", "attr Organic", "event tracked abc123"}));
    auto lines = readLog(dir.path / "events.jsonl");
    // Three callbacks but only two lines: `start` accounts for the first, the tracked event is the
    // second.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["token"], "abc123");
    EXPECT_EQ(lines[1]["revenue"], 2.5);
    EXPECT_EQ(lines[1]["currency"], "USD");

    // The same directory holds the saved device id. `cfg` still writes to `got`, hence the clear
    // before the second start.
    LocalAttribution again(log, dir.path.string());  // not a new install: same id, no attribution
    got.clear();
    again.start(cfg);
    again.update();
    EXPECT_EQ(again.adid(), id);
    EXPECT_EQ(got, (std::vector<std::string>{"session tracked"}));
}

TEST(AttributionTest, UnwritableLogFailsEventsWithoutRetryAndReportsOnce) {
    TempDir dir;
    // A directory can't be opened for writing, so this fails whatever the user's permissions.
    fs::create_directories(dir.path / "events.jsonl");  // a directory where the file should be
    EventLog log((dir.path / "events.jsonl").string());
    LocalAttribution attr(log, dir.path.string());
    std::vector<bool> retries;
    AttributionConfig cfg;
    cfg.onEventFailed = [&](const AttributionEventFailure& f) { retries.push_back(f.willRetry); };
    LogCapture cap;
    attr.start(cfg);
    attr.trackEvent({"abc123", {}, {}});
    attr.trackEvent({"abc124", {}, {}});
    attr.update();
    EXPECT_EQ(retries, (std::vector<bool>{false, false}));
    // Two events failed, yet the log problem is reported once.
    EXPECT_EQ(cap.errors().size(), 1u);
}

TEST(AnalyticsTest, ProgressionAndAdEventsAreLines) {
    TempDir dir;
    EventLog log((dir.path / "events.jsonl").string());
    LocalGameAnalytics a(log);
    a.initialize();
    a.progressionEvent(ProgressionStatus::Start, "Level 2", "q 5");
    a.progressionEvent(ProgressionStatus::Complete, "Minigame");
    a.adEvent(AdAction::RewardReceived, AdType::RewardedVideo, "house", "contentUnlock");
    auto lines = readLog(dir.path / "events.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["progression02"], "q 5");
    // Without a second argument the key is left out, not written as empty or null.
    EXPECT_FALSE(lines[2].contains("progression02"));
    EXPECT_EQ(lines[3]["action"], "reward received");
    EXPECT_EQ(lines[3]["session"], lines[0]["session"]);
}

TEST(IdsTest, TokenAndUuidFormats) {
    EXPECT_TRUE(isToken("wyrapp0token", 12));
    EXPECT_FALSE(isToken("WYRAPP0TOKEN", 12));
    EXPECT_FALSE(isToken("abc12", 6));
    EXPECT_TRUE(isUuid("00000000-0000-4000-8000-00000000a001"));
    EXPECT_FALSE(isUuid("00000000-0000-4000-8000-00000000a00g"));
    // This one has the full 36 characters, but the first dash is missing and the last group is one
    // digit too long, so length alone is not enough.
    EXPECT_FALSE(isUuid("000000000000-4000-8000-00000000a0011"));
}

}  // namespace
