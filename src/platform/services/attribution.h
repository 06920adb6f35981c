#pragma once
// Attribution service: configuration, start, device identifier, events with a token and optional
// revenue, and six callbacks delivered on the main thread (from update()). Absent values are
// empty optionals, so callers can leave their lines out.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/services/event_log.h"

namespace wyr::services {

using Opt = std::optional<std::string>;

struct AttributionEventSuccess {
    Opt message, timestamp, adid, eventToken, callbackId, jsonResponse;
};
struct AttributionEventFailure {
    Opt message, timestamp, adid, eventToken, callbackId, jsonResponse;
    bool willRetry = false;
};
struct AttributionSessionSuccess {
    Opt message, timestamp, adid, jsonResponse;
};
struct AttributionSessionFailure {
    Opt message, timestamp, adid, jsonResponse;
    bool willRetry = false;
};
struct AttributionData {
    Opt trackerName, trackerToken, network, campaign, adgroup, creative, clickLabel, adid;
};

struct AttributionConfig {
    std::string appToken;
    std::string environment = "production";
    std::string logLevel = "info";
    std::function<void(const std::string&)> logHandler;
    std::string callbackObject;  // the object that receives native callbacks (configuration)
    std::function<void(const AttributionEventSuccess&)> onEventTracked;
    std::function<void(const AttributionEventFailure&)> onEventFailed;
    std::function<void(const AttributionSessionSuccess&)> onSessionTracked;
    std::function<void(const AttributionSessionFailure&)> onSessionFailed;
    std::function<void(const Opt& deeplink)> onDeferredDeeplink;
    std::function<void(const AttributionData&)> onAttributionChanged;
};

struct AttributionEvent {
    std::string token;
    std::optional<double> revenue;
    std::string currency;
    void setRevenue(double amount, std::string cur) {
        revenue = amount;
        currency = std::move(cur);
    }
};

class Attribution {
  public:
    virtual ~Attribution() = default;
    virtual void start(AttributionConfig config) = 0;
    virtual std::string adid() const = 0;
    virtual void trackEvent(const AttributionEvent& event) = 0;
    virtual void update() = 0;  // delivers pending callbacks on the calling (main) thread
};

// The local service: events go to the event log; "event tracked" (or "event failed", WillRetry
// False, when the log cannot be written); "session tracked" once per start; "attribution
// changed" once per install, with organic values. The device identifier is made once and kept
// in the data directory.
class LocalAttribution final : public Attribution {
  public:
    LocalAttribution(EventLog& log, std::string dataDirectory);
    void start(AttributionConfig config) override;
    std::string adid() const override { return adid_; }
    void trackEvent(const AttributionEvent& event) override;
    void update() override;
    bool started() const { return started_; }

  private:
    void say(const std::string& line);
    EventLog& log_;
    std::string dataDir_;
    std::string adid_;
    AttributionConfig config_;
    bool started_ = false;
    std::deque<std::function<void()>> pending_;
};

}  // namespace wyr::services
