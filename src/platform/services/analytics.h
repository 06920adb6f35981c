#pragma once
// Game-analytics service: progression and advertisement events. Hosts set an implementation as
// a world service; without one, events are dropped.
#include <string>
#include <string_view>

namespace wyr::services {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Show, FailedShow, Clicked, RewardReceived, Request, Loaded };
enum class AdType { Interstitial, RewardedVideo, Banner, OfferWall };

std::string_view toString(ProgressionStatus s);
std::string_view toString(AdAction a);
std::string_view toString(AdType t);

class GameAnalytics {
  public:
    virtual ~GameAnalytics() = default;
    virtual void initialize() = 0;
    // One or two progression names ("Level 2", "q 5"; or "Minigame").
    virtual void progressionEvent(ProgressionStatus status, std::string_view first,
                                  std::string_view second = {}) = 0;
    virtual void adEvent(AdAction action, AdType type, std::string_view network,
                         std::string_view placement) = 0;
};

}  // namespace wyr::services
