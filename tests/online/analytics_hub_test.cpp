// The analytics hub over the local attribution service: start, the eleven events with their
// tokens and revenue, the callbacks' log lines, and scenes or runs without the service.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "online_scene.h"

namespace otest {
namespace {

// Checks the hub from two sides: through a loaded scene, where each operation is read back from
// the event log or the captured log, and through its static callbacks, called directly with
// made-up data. The log captures are reduced to their bare texts here so that whole sequences of
// lines can be compared in order. Service switches such as withAttribution and the house fill rate
// are set before load(), because load() makes the services and runs the scene's first frame. Scene
// tests also check at the end that the world counted no name errors.
std::vector<std::string> texts(const LogCapture& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines()) out.push_back(l.text);
    return out;
}

class HubTest : public OnlineScene {
  protected:
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }
};

TEST_F(HubTest, EveryOperationSendsItsOwnTokenAndRevenueInUsd) {
    load();
    struct Case {
        std::function<void(ExampleGUI&)> send;
        const char* role;
        std::optional<double> revenue;
    };
    const Case cases[] = {
        {[](ExampleGUI& h) { h.newStartLevel(); }, "startLevel", {}},
        {[](ExampleGUI& h) { h.newCompleteLevel(); }, "completeLevel", {}},
        {[](ExampleGUI& h) { h.newStartQuestion(); }, "startQuestion", {}},
        {[](ExampleGUI& h) { h.newEndQuestion(); }, "endQuestion", {}},
        {[](ExampleGUI& h) { h.newStartMiniGame(); }, "startMiniGame", {}},
        {[](ExampleGUI& h) { h.newEndMiniGame(); }, "endMiniGame", {}},
        {[](ExampleGUI& h) { h.newRewardedClicked(); }, "rewardedClicked", {}},
        {[](ExampleGUI& h) { h.sendAdEndGameRevenue(0.0025); }, "adEndGameRevenue", 0.0025},
        {[](ExampleGUI& h) { h.sendAdInterRevenue(2.5); }, "adInterRevenue", 2.5},
        {[](ExampleGUI& h) { h.sendAdBoxRevenue(1.75); }, "adBoxRevenue", 1.75},
        {[](ExampleGUI& h) { h.sendAdSkinRevenue(4); }, "adSkinRevenue", 4.0},
    };
    // A token belongs to one role only, so the set must end up as large as the table: a token used
    // twice would leave it at ten.
    std::set<std::string> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        c.send(*hub);
        // logged() returns everything recorded so far, so the newest entry is the one just sent.
        // No frame runs in between: the event has to be in the log when the operation returns.
        auto sent = logged("attribution", "event");
        ASSERT_FALSE(sent.empty());
        const json& e = sent.back();
        EXPECT_EQ(e["token"], token(c.role));
        EXPECT_TRUE(isToken(e["token"], 6));
        seen.insert(e["token"]);
        // Events without revenue must lack the field altogether; a revenue of 0 would fail here.
        EXPECT_EQ(e.contains("revenue"), c.revenue.has_value());
        if (c.revenue) {
            EXPECT_DOUBLE_EQ(e["revenue"].get<double>(), *c.revenue);
            EXPECT_EQ(e["currency"], "USD");
        }
    }
    EXPECT_EQ(seen.size(), 11u);  // no two events share a token

    // These three take their argument and send nothing.
    hub->sendEvent(ExampleGUI::EventType::level3pressed);
    hub->sendLevelPressedEvent(4);
    hub->sendLevelAchievedEvent(4);
    // Still eleven, one for each row above. This also shows that loading the scene sent no
    // attribution event of its own.
    EXPECT_EQ(logged("attribution", "event").size(), 11u);
    // The numbers themselves are pinned, so a change to the enumeration that shifts either value
    // fails here.
    EXPECT_EQ(static_cast<int>(ExampleGUI::EventType::cancelBonus), 18);
    EXPECT_EQ(static_cast<int>(ExampleGUI::EventType::level16pressed), 34);
}

TEST_F(HubTest, StartWritesTheServiceMessagesAndCallbacksToTheLog) {
    load();
    ASSERT_EQ(hub->adid.size(), 32u);
    EXPECT_EQ(hub->adid, attribution->adid());
    EXPECT_TRUE(attribution->started());
    EXPECT_EQ(logged("analytics", "init").size(), 1u);  // the start-up component
    // The service's own message, unchanged.
    EXPECT_TRUE(host.log().contains("[local] attribution started in production environment"));
    EXPECT_TRUE(host.log().contains("Session tracked successfully!"));
    EXPECT_TRUE(host.log().contains("Adid: " + hub->adid));
    EXPECT_TRUE(host.log().contains("JsonResponse: {\"status\":\"ok\"}"));
    // A fresh install is attributed once, with organic values; empty values still get a line.
    EXPECT_TRUE(host.log().contains("Attribution changed!"));
    EXPECT_TRUE(host.log().contains("Tracker name: Organic"));
    EXPECT_TRUE(host.log().contains("Campaign: "));
    EXPECT_TRUE(host.log().contains("ADID: " + hub->adid));

    // Drops the start-up lines, so that the count and the indices below belong to this one event.
    host.log().clear();
    hub->newStartQuestion();
    host.frame();
    auto lines = texts(host.log());
    ASSERT_EQ(lines.size(), 6u);  // no callback id from this service: that line is left out
    EXPECT_EQ(lines[0], "Event tracked successfully!");
    EXPECT_EQ(lines[1], "Message: event tracked");
    // The time differs from run to run, so only the label is compared.
    EXPECT_TRUE(lines[2].starts_with("Timestamp: "));
    EXPECT_EQ(lines[3], "Adid: " + hub->adid);
    EXPECT_EQ(lines[4], "EventToken: " + token("startQuestion"));
    EXPECT_EQ(lines[5], "JsonResponse: {\"status\":\"ok\"}");
}

TEST_F(HubTest, UnwritableEventLogFailsTheEventWithoutRetry) {
    load();
    host.frame();
    // A directory standing where the log file belongs cannot be opened for writing, whatever the
    // user's permissions. The file has to go first, since a directory cannot be created over it.
    fs::remove(dir.path / "events.jsonl");
    fs::create_directories(dir.path / "events.jsonl");
    host.log().clear();
    hub->newEndQuestion();
    host.frame();
    EXPECT_TRUE(host.log().contains("Event tracking failed!"));
    EXPECT_TRUE(host.log().contains("EventToken: " + token("endQuestion")));
    // The local service reports the failure as final, so the hub's line must say False even though
    // the event was lost.
    EXPECT_TRUE(host.log().contains("WillRetry: False"));
}

// The callbacks are static and need neither scene nor services. A field without a value normally
// costs its line, but WillRetry is written in every failure and the attribution callback keeps its
// empty fields.
TEST(HubCallbacks, LinesWithoutValuesAreLeftOut) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    // Timestamp, adid and response stay empty, so of the possible lines only the heading, message,
    // token and retry flag remain: four in all.
    AttributionEventFailure withRetry;
    withRetry.message = "server busy";
    withRetry.eventToken = "qs0st3";
    withRetry.willRetry = true;
    // Filled by position; the fourth value, the campaign, is empty on purpose and must still
    // appear as "Campaign: " in the expected lines.
    AttributionData data{"Organic", "abc123", "Organic", "", "group", "art", "label", "f00d"};
    const Case cases[] = {
        {"eventFailedEmpty",
         [] { ExampleGUI::EventFailureCallback({}); },
         {"Event tracking failed!", "WillRetry: False"}},
        {"eventFailed",
         [&] { ExampleGUI::EventFailureCallback(withRetry); },
         {"Event tracking failed!", "Message: server busy", "EventToken: qs0st3",
          "WillRetry: True"}},
        {"eventTrackedEmpty",
         [] { ExampleGUI::EventSuccessCallback({}); },
         {"Event tracked successfully!"}},
        {"sessionFailedEmpty",
         [] { ExampleGUI::SessionFailureCallback({}); },
         {"Session tracking failed!", "WillRetry: False"}},
        {"sessionTracked",
         [] {
             // By position: message, timestamp, adid and JSON response, as the expected lines
             // show.
             ExampleGUI::SessionSuccessCallback({"ok", "t0", "id1", "{}"});
         },
         {"Session tracked successfully!", "Message: ok", "Timestamp: t0", "Adid: id1",
          "JsonResponse: {}"}},
        {"deeplinkNull",
         [] { ExampleGUI::DeferredDeeplinkCallback(std::nullopt); },
         {"Deferred deeplink reported!", "Deeplink URL is null!"}},
        {"deeplink",
         [] { ExampleGUI::DeferredDeeplinkCallback("wyr://map"); },
         {"Deferred deeplink reported!", "Deeplink URL: wyr://map"}},
        {"attribution",
         [&] { ExampleGUI::AttributionChangedCallback(data); },
         {"Attribution changed!", "Tracker name: Organic", "Tracker token: abc123",
          "Network: Organic", "Campaign: ", "Adgroup: group", "Creative: art", "Click label: label",
          "ADID: f00d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps earlier lines out, and comparing the whole list
        // catches extra or reordered lines as well as absent ones.
        LogCapture log;
        c.call();
        EXPECT_EQ(texts(log), c.lines);
    }
}

// Sending must be harmless when there is no service: no id, no attribution entry and no error
// line.
TEST_F(HubTest, WithoutAttributionTheEventsAreDropped) {
    withAttribution = false;
    load();
    hub->newStartQuestion();
    hub->sendAdInterRevenue(2.5);
    host.frame();
    EXPECT_TRUE(hub->adid.empty());
    EXPECT_TRUE(logged("attribution").empty());
    EXPECT_TRUE(host.log().errors().empty());
}

TEST_F(HubTest, PlayButtonAsksTheAdManagerForARewardedVideo) {
    house.fillRate = 0;  // the start-up's own request stays unfilled
    load();
    settle();
    // Counts the rewarded requests so far. An entry without a format counts as no match instead of
    // throwing.
    auto requests = [&] {
        int n = 0;
        for (auto& e : logged("ads", "request")) n += e.value("format", "") == "rewarded";
        return n;
    };
    // The baseline is the start-up's request. With nothing filled there is no video to play, so
    // the button press has to show up as a second request.
    ASSERT_EQ(requests(), 1);
    hub->playButtonPressed();
    host.frame();
    EXPECT_EQ(requests(), 2);
}

}  // namespace
}  // namespace otest
