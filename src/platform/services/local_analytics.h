#pragma once
// Game analytics on this machine: every event is a line of the event log.
#include "platform/services/analytics.h"
#include "platform/services/event_log.h"

namespace wyr::services {

class LocalGameAnalytics final : public GameAnalytics {
  public:
    explicit LocalGameAnalytics(EventLog& log) : log_(log) {}
    void initialize() override;
    void progressionEvent(ProgressionStatus status, std::string_view first,
                          std::string_view second = {}) override;
    void adEvent(AdAction action, AdType type, std::string_view network,
                 std::string_view placement) override;
    bool initialized() const { return initialized_; }

  private:
    EventLog& log_;
    bool initialized_ = false;
};

}  // namespace wyr::services
