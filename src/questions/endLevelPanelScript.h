#pragma once
// The level-end panel: reward card (locked/unlocked), unlock by coins or video, leave to the map.
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class endLevelPanelScript : public wyr::Component {
    WYR_CLASS(endLevelPanelScript)
public:
    int index = 0;
    std::vector<std::string> unlockedContent;
    std::vector<std::string> locakedContent;
    wyr::Ref<wyr::Text> unlockedContentText;
    wyr::Ref<wyr::Text> locakedContentText;
    wyr::ObjectHandle lockedPanel;
    wyr::ObjectHandle unlockedPanel;
    wyr::ObjectHandle rewardedButton;
    wyr::ObjectHandle coinButton;
    wyr::ObjectHandle nextButton;
    std::vector<wyr::ObjectHandle> konfeti;
    wyr::ObjectHandle unlockEffect;
    bool isRewardedWatched = false;

    void makeEndGame();
    wyr::Sequence openPhase();
    void unlockCardCoinButton();
    void unlockCardAdsButton();
    void unlockCardAdsButtonSuccess();
    wyr::Sequence unlcokingPhase();
    void nextButtonPressed();
    void nextButtonAfterAds();

protected:
    void start() override;
};
