#pragma once
// The analytics hub: starts the attribution service and sends one event per game moment.
#include <string>

#include "platform/engine/world.h"

class ExampleGUI : public wyr::Component {
    WYR_CLASS(ExampleGUI)
public:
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

    // The scene's hub, or null: reports are dropped when a scene has none.
    static ExampleGUI* find();

protected:
    void start() override;
};
