#pragma once
// The analytics hub: starts the attribution service when its scene starts and sends one event
// per game moment. Tokens and the app token come from the settings ("attribution.*"); without an
// attribution service in the world the events are dropped.
#include <optional>
#include <string>

#include "platform/engine/world.h"

namespace wyr::services {
struct AttributionEventSuccess;
struct AttributionEventFailure;
struct AttributionSessionSuccess;
struct AttributionSessionFailure;
struct AttributionData;
}  // namespace wyr::services

class ExampleGUI : public wyr::Component {
    WYR_CLASS(ExampleGUI)
  public:
    // clang-format off
    enum class EventType {
        playButtonPressed = 0,
        level1, level2, level3, level4, level5, level6, level7, level8,
        level9, level10, level11, level12, level13, level14, level15, level16,
        bonusLevel = 17,
        cancelBonus = 18,
        level1pressed, level2pressed, level3pressed, level4pressed, level5pressed, level6pressed,
        level7pressed, level8pressed, level9pressed, level10pressed, level11pressed,
        level12pressed, level13pressed, level14pressed, level15pressed, level16pressed,
    };
    // clang-format on

    std::string adid;

    void startSDK();
    void newStartLevel();
    void newCompleteLevel();
    void newStartQuestion();
    void newEndQuestion();
    void newStartMiniGame();
    void newEndMiniGame();
    void newRewardedClicked();
    void sendAdEndGameRevenue(double ecpm);
    void sendAdInterRevenue(double ecpm);
    void sendAdBoxRevenue(double ecpm);
    void sendAdSkinRevenue(double ecpm);
    void playButtonPressed();
    void sendEvent(EventType eventType);
    void sendLevelPressedEvent(int level);
    void sendLevelAchievedEvent(int level);

    // The service's callbacks: log lines only. Static, since the service outlives the scene's hub.
    static void EventSuccessCallback(const wyr::services::AttributionEventSuccess& data);
    static void EventFailureCallback(const wyr::services::AttributionEventFailure& data);
    static void SessionSuccessCallback(const wyr::services::AttributionSessionSuccess& data);
    static void SessionFailureCallback(const wyr::services::AttributionSessionFailure& data);
    static void DeferredDeeplinkCallback(const std::optional<std::string>& deeplinkURL);
    static void AttributionChangedCallback(const wyr::services::AttributionData& data);

    // The scene's hub, or null: reports are dropped when a scene has none.
    static ExampleGUI* find();

  protected:
    void start() override;

  private:
    // Sends an event with the token of settings "attribution.tokens.<role>".
    void Track(const char* role);
    void TrackRevenue(const char* role, double amount);
};
