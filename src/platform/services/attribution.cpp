/*
 * Keeps attribution on the local machine: start() reads or makes a device id, and sessions and
 * events are written to the event log. Results are not reported straight away; they are queued,
 * and update() runs the callbacks in order. start() must come first, since it supplies the id and
 * the callbacks, and events tracked before it are dropped.
 */
#include "platform/services/attribution.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/log.h"

namespace wyr::services {
namespace fs = std::filesystem;

LocalAttribution::LocalAttribution(EventLog& log, std::string dataDirectory)
    : log_(log), dataDir_(std::move(dataDirectory)) {}

void LocalAttribution::say(const std::string& line) {
    if (config_.logHandler) config_.logHandler(line);
}

void LocalAttribution::start(AttributionConfig config) {
    config_ = std::move(config);
    started_ = true;
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    fs::path idFile = fs::path(dataDir_) / "device-id";
    {
        std::ifstream in(idFile);
        std::getline(in, adid_);
    }
    // Ours are 32 lowercase hex digits; anything else (a damaged or hand-edited file) would break
    // every event that carries it, so a new id is made.
    const bool valid =
        adid_.size() == 32 && adid_.find_first_not_of("0123456789abcdef") == std::string::npos;
    // An empty id is an ordinary first run and is not logged as an error. Both cases count as an
    // install, so onAttributionChanged follows the session callback.
    if (!valid && !adid_.empty()) {
        log::error("Attribution: " + idFile.string() +
                   " does not hold a valid device id; made a new one");
    }
    bool install = !valid;
    if (install) {
        // Has to yield 32 digits, the length tested above, or each start would make another id.
        adid_ = EventLog::randomHex(16);
        std::ofstream(idFile) << adid_ << '\n';
    }
    say("[local] attribution started in " + config_.environment + " environment");
    log_.append({{"service", "attribution"}, {"type", "session"}, {"adid", adid_}});
    std::string ts = EventLog::utcTimestamp();
    // The time is captured now, so the callback reports when the session began, not when update()
    // ran.
    pending_.push_back([this, ts] {
        if (config_.onSessionTracked)
            config_.onSessionTracked(
                {"session tracked", ts, adid_, std::string("{\"status\":\"ok\"}")});
    });
    if (install) {
        pending_.push_back([this] {
            if (config_.onAttributionChanged)
                config_.onAttributionChanged(
                    {"Organic", "unknown", "Organic", "", "", "", "", adid_});
        });
    }
}

void LocalAttribution::trackEvent(const AttributionEvent& event) {
    if (!started_) return;
    nlohmann::json e{{"service", "attribution"}, {"type", "event"}, {"token", event.token}};
    if (event.revenue) {
        e["revenue"] = *event.revenue;
        e["currency"] = event.currency;
    }
    // The outcome is settled here by whether the log took the event; update() only passes it on.
    bool ok = log_.append(e);
    std::string ts = EventLog::utcTimestamp();
    std::string token = event.token;
    pending_.push_back([this, ok, ts, token] {
        if (ok) {
            if (config_.onEventTracked)
                config_.onEventTracked({"event tracked", ts, adid_, token, std::nullopt,
                                        std::string("{\"status\":\"ok\"}")});
        } else if (config_.onEventFailed) {
            config_.onEventFailed(
                {"event failed", ts, adid_, token, std::nullopt, std::nullopt, false});
        }
    });
}

void LocalAttribution::update() {
    // Each entry is removed before it runs, so a callback may track another event, which is then
    // delivered in this same loop.
    while (!pending_.empty()) {
        auto fn = std::move(pending_.front());
        pending_.pop_front();
        fn();
    }
}

}  // namespace wyr::services
