#pragma once
// The end panel every paying mini-game ends on: shows the coins won, brings in its three buttons
// (double by a rewarded video, replay, next) and pays the coins into the wallet when the player
// leaves; next marks the mini-game completed ("mg" + the saved "miniGameIndex") for the map.
//
// Wiring (scene builder, see scenes/MiniGameScene.h, which builds all of it):
//  - the component sits on the panel's root object, which stays active (it hosts openPhase);
//  - the root's first child is the visible content, built inactive; within it, the first child
//    of the third child is the title label a mini-game may rewrite before opening;
//  - the root's parent carries the Canvas raised to sortingOrder 6 on opening;
//  - rewardedButton, replayButton, nextButton: objects with a Button, built inactive (they pop
//    in); bind them to DoubleCoinRewardButton, ReplayMinigameButton, NextButton;
//  - konfeti: celebration objects, hidden when the opening ends; coinText shows collectedMoney.
// A mini-game writes collectedMoney, then calls makeEndGame.
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class EndMiniGamePanel : public wyr::Component {
    WYR_CLASS(EndMiniGamePanel)
  public:
    int collectedMoney = 0;
    wyr::ObjectHandle rewardedButton;
    wyr::ObjectHandle replayButton;
    wyr::ObjectHandle nextButton;
    std::vector<wyr::ObjectHandle> konfeti;
    wyr::Ref<wyr::Text> coinText;
    bool doubleCoinCollected = false;

    void makeEndGame();
    wyr::Sequence openPhase();
    void DoubleCoinRewardButton();
    void DoubleCoinRewardButtonSuccess();
    void ReplayMinigameButton();
    void NextButton();
};
