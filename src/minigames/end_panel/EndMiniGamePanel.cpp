/*
 * Closes a mini-game round: opens the result panel, then pays the coins by one of two routes.
 * makeEndGame fills the label and starts openPhase, so collectedMoney must be set before it. A
 * rewarded video pays double at once and sets doubleCoinCollected, which makes replay and next
 * skip the plain payment.
 */
#include "minigames/end_panel/EndMiniGamePanel.h"

#include <string>

#include "core/Prefs.h"
#include "core/SaveLoadManager.h"
#include "online/Analytics.h"
#include "online/ExampleGUI.h"
#include "online/TevoDemoScript.h"
#include "platform/engine/log.h"
#include "ui/EndPanelOpening.h"

WYR_METHODS(EndMiniGamePanel, WYR_M(makeEndGame), WYR_M(openPhase), WYR_M(DoubleCoinRewardButton),
            WYR_M(DoubleCoinRewardButtonSuccess), WYR_M(ReplayMinigameButton), WYR_M(NextButton))

namespace {

constexpr int kMapScene = 3;

}  // namespace

void EndMiniGamePanel::makeEndGame() {
    if (auto* analytics = gameAnalytics())
        analytics->progressionEvent(wyr::services::ProgressionStatus::Complete, "Minigame");
    if (ExampleGUI* hub = ExampleGUI::find()) hub->newEndMiniGame();
    end_panels::showOverScene(gameObject());
    coinText->text = std::to_string(collectedMoney);
    startSequence("openPhase");
}

wyr::Sequence EndMiniGamePanel::openPhase() {
    return end_panels::popInButtons(rewardedButton, replayButton, nextButton, konfeti);
}

void EndMiniGamePanel::DoubleCoinRewardButton() {
    // No ad manager in the scene: nothing happens; the plain reward is still paid on leaving.
    TevoDemoScript* ads = TevoDemoScript::find();
    if (!ads) return;
    // The video can outlast the panel, so the callback holds a Ref and looks the panel up again
    // when it runs.
    wyr::Ref<EndMiniGamePanel> self(this);
    ads->ShowRewardedVideo("doubleCoin", [self] {
        if (EndMiniGamePanel* panel = self.get())
            panel->DoubleCoinRewardButtonSuccess();
        else
            wyr::log::warning("doubleCoin reward dropped: its EndMiniGamePanel is gone");
    });
}

void EndMiniGamePanel::DoubleCoinRewardButtonSuccess() {
    SaveLoadManager::Instance()->MoneyCollected(2 * collectedMoney);
    doubleCoinCollected = true;
}

void EndMiniGamePanel::ReplayMinigameButton() {
    if (!doubleCoinCollected) SaveLoadManager::Instance()->MoneyCollected(collectedMoney);
    world().loadScene(world().activeSceneIndex());
}

void EndMiniGamePanel::NextButton() {
    if (!doubleCoinCollected) SaveLoadManager::Instance()->MoneyCollected(collectedMoney);
    // Saved before the map loads, because a mini-game button's start reads this key and takes the
    // completed look for 1.
    Prefs::SetInt("mg" + std::to_string(Prefs::GetInt("miniGameIndex")), 1);
    world().loadScene(kMapScene);
}
