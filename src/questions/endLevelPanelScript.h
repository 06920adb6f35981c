#pragma once
// The level-end panel: reward card (locked/unlocked), unlock by coins or video, leave to the map.
//
// Wiring (scene builder):
//  - the panel object stays active (it hosts the opening sequences); its first child is the
//    visible panel, built inactive; its parent carries the Canvas whose sortingOrder is raised
//    to 6 on opening.
//  - rewardedButton, coinButton, nextButton: objects with a Button, built inactive (they pop in);
//    bind them to unlockCardAdsButton, unlockCardCoinButton, nextButtonPressed.
//  - lockedPanel / unlockedPanel: the card's two looks; unlockEffect: the unlock flash (inactive);
//    konfeti: celebration objects, switched off at the end of the opening.
//  - unlockedContent and locakedContent are parallel lists of card texts.
//  - The scene's QuestionManager provides moneyText, rewritten after paying with coins.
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

  private:
    void UnlockCard();
};
