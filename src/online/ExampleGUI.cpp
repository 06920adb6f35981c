/*
 * Turns game moments into attribution events. Each reporting method passes a role name to Track or
 * TrackRevenue, which reads that role's token from the settings and hands the service one event.
 * The service is looked up in the world on each call instead of being cached, so its absence is
 * handled by an early return. startSDK runs from start and wires the static callbacks, which do
 * nothing but write log lines.
 */
#include "online/ExampleGUI.h"

#include "online/OnlineSettings.h"
#include "online/TevoDemoScript.h"
#include "platform/engine/log.h"
#include "platform/engine/settings.h"
#include "platform/services/attribution.h"

// The methods listed take no arguments. The revenue senders need an amount, so they are left out
// and called directly.
WYR_METHODS(ExampleGUI, WYR_M(startSDK), WYR_M(newStartLevel), WYR_M(newCompleteLevel),
            WYR_M(newStartQuestion), WYR_M(newEndQuestion), WYR_M(newStartMiniGame),
            WYR_M(newEndMiniGame), WYR_M(newRewardedClicked), WYR_M(playButtonPressed))

namespace {

using wyr::services::Attribution;
using wyr::services::Opt;

// A world without a Settings service gives the fallback, which is empty unless the caller passes
// one.
std::string setting(const wyr::World& w, const std::string& key, std::string_view fallback = {}) {
    const auto* s = w.service<wyr::Settings>();
    return s ? s->get(key, fallback) : std::string(fallback);
}

// A line whose value the service did not give is left out.
void line(const char* label, const Opt& value) {
    if (value) wyr::log::info(label + *value);
}

const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

}  // namespace

ExampleGUI* ExampleGUI::find() {
    wyr::World* w = wyr::World::current();
    return w ? w->findObjectOfType<ExampleGUI>() : nullptr;
}

void ExampleGUI::start() {
    startSDK();
}

void ExampleGUI::startSDK() {
    Attribution* service = world().service<Attribution>();
    if (!service) return;  // no attribution in this run: events are dropped
    wyr::services::AttributionConfig config;
    config.appToken = setting(world(), "attribution.appToken");
    // Without this setting the run counts as production, so a test environment has to be set
    // explicitly. The app token has no such fallback and would be empty.
    config.environment = setting(world(), "attribution.environment", "production");
    config.logLevel = "info";
    // Captures nothing, so it stays valid after this component has gone.
    config.logHandler = [](const std::string& message) { wyr::log::info(message); };
    config.callbackObject = gameObject().name();
    config.onEventTracked = &ExampleGUI::EventSuccessCallback;
    config.onEventFailed = &ExampleGUI::EventFailureCallback;
    config.onSessionTracked = &ExampleGUI::SessionSuccessCallback;
    config.onSessionFailed = &ExampleGUI::SessionFailureCallback;
    config.onDeferredDeeplink = &ExampleGUI::DeferredDeeplinkCallback;
    config.onAttributionChanged = &ExampleGUI::AttributionChangedCallback;
    service->start(std::move(config));
    // TevoDemoScript hands this id to the ad network as the attribution user id once that network
    // reports back.
    adid = service->adid();
}

// The role "startLevel" reads the setting attribution.tokens.startLevel. A role without a setting
// gives an empty token, and the event is still passed on; attributionSettingProblems is the check
// that reports such tokens.
void ExampleGUI::Track(const char* role) {
    Attribution* service = world().service<Attribution>();
    if (!service) return;
    wyr::services::AttributionEvent event;
    event.token = setting(world(), online::tokenSetting(role));
    service->trackEvent(event);
}

// The amount goes out unscaled, in US dollars, so any conversion has to happen in the caller.
void ExampleGUI::TrackRevenue(const char* role, double amount) {
    Attribution* service = world().service<Attribution>();
    if (!service) return;
    wyr::services::AttributionEvent event;
    event.token = setting(world(), online::tokenSetting(role));
    event.setRevenue(amount, "USD");
    service->trackEvent(event);
}

// The role strings from here to sendAdSkinRevenue must match kEventTokenRoles letter for letter:
// the format check covers just those roles, and a misspelt one would read a setting that nobody
// fills.
void ExampleGUI::newStartLevel() {
    Track("startLevel");
}
void ExampleGUI::newCompleteLevel() {
    Track("completeLevel");
}
void ExampleGUI::newStartQuestion() {
    Track("startQuestion");
}
void ExampleGUI::newEndQuestion() {
    Track("endQuestion");
}
void ExampleGUI::newStartMiniGame() {
    Track("startMiniGame");
}
void ExampleGUI::newEndMiniGame() {
    Track("endMiniGame");
}
void ExampleGUI::newRewardedClicked() {
    Track("rewardedClicked");
}
// OnVideoComplete has already divided by 1000, so the value arriving here is for a single view.
void ExampleGUI::sendAdEndGameRevenue(double ecpm) {
    TrackRevenue("adEndGameRevenue", ecpm);
}
void ExampleGUI::sendAdInterRevenue(double ecpm) {
    TrackRevenue("adInterRevenue", ecpm);
}
void ExampleGUI::sendAdBoxRevenue(double ecpm) {
    TrackRevenue("adBoxRevenue", ecpm);
}
void ExampleGUI::sendAdSkinRevenue(double ecpm) {
    TrackRevenue("adSkinRevenue", ecpm);
}

// Requests a rewarded video ahead of need and sends no attribution event. A scene without an ad
// manager is left alone.
void ExampleGUI::playButtonPressed() {
    if (TevoDemoScript* ads = TevoDemoScript::find()) ads->LoadRewardedVideo();
}

// Kept for buttons bound to them; they send nothing.
void ExampleGUI::sendEvent(EventType) {}
void ExampleGUI::sendLevelPressedEvent(int) {}
void ExampleGUI::sendLevelAchievedEvent(int) {}

namespace {

// The lines an event report carries, tracked or failed.
template <class Report>
void eventLines(const Report& d) {
    // One template serves both event reports because it relies on field names alone; willRetry
    // belongs to failures and is logged by their callback.
    line("Message: ", d.message);
    line("Timestamp: ", d.timestamp);
    line("Adid: ", d.adid);
    line("EventToken: ", d.eventToken);
    line("CallbackId: ", d.callbackId);
    line("JsonResponse: ", d.jsonResponse);
}

// Works for both session reports, which need just these four fields; no event token or callback id
// is logged for a session.
template <class Report>
void sessionLines(const Report& d) {
    line("Message: ", d.message);
    line("Timestamp: ", d.timestamp);
    line("Adid: ", d.adid);
    line("JsonResponse: ", d.jsonResponse);
}

}  // namespace

void ExampleGUI::EventSuccessCallback(const wyr::services::AttributionEventSuccess& d) {
    wyr::log::info("Event tracked successfully!");
    eventLines(d);
}

void ExampleGUI::EventFailureCallback(const wyr::services::AttributionEventFailure& d) {
    wyr::log::info("Event tracking failed!");
    eventLines(d);
    wyr::log::info(std::string("WillRetry: ") + trueFalse(d.willRetry));
}

void ExampleGUI::SessionSuccessCallback(const wyr::services::AttributionSessionSuccess& d) {
    wyr::log::info("Session tracked successfully!");
    sessionLines(d);
}

void ExampleGUI::SessionFailureCallback(const wyr::services::AttributionSessionFailure& d) {
    wyr::log::info("Session tracking failed!");
    sessionLines(d);
    wyr::log::info(std::string("WillRetry: ") + trueFalse(d.willRetry));
}

// A missing link is logged explicitly, whereas line() leaves absent values out.
void ExampleGUI::DeferredDeeplinkCallback(const std::optional<std::string>& deeplinkURL) {
    wyr::log::info("Deferred deeplink reported!");
    if (deeplinkURL)
        wyr::log::info("Deeplink URL: " + *deeplinkURL);
    else
        wyr::log::info("Deeplink URL is null!");
}

// Absent fields are skipped one by one, so the heading may stand alone in the log.
void ExampleGUI::AttributionChangedCallback(const wyr::services::AttributionData& d) {
    wyr::log::info("Attribution changed!");
    line("Tracker name: ", d.trackerName);
    line("Tracker token: ", d.trackerToken);
    line("Network: ", d.network);
    line("Campaign: ", d.campaign);
    line("Adgroup: ", d.adgroup);
    line("Creative: ", d.creative);
    line("Click label: ", d.clickLabel);
    line("ADID: ", d.adid);
}
