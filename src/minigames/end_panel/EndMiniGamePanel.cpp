#include "minigames/end_panel/EndMiniGamePanel.h"

#include <string>

#include "core/Prefs.h"
#include "core/SaveLoadManager.h"
#include "online/Analytics.h"
#include "online/ExampleGUI.h"
#include "online/TevoDemoScript.h"
#include "platform/engine/log.h"
#include "platform/tween/tween.h"

WYR_METHODS(EndMiniGamePanel, WYR_M(makeEndGame), WYR_M(openPhase), WYR_M(DoubleCoinRewardButton),
            WYR_M(DoubleCoinRewardButtonSuccess), WYR_M(ReplayMinigameButton), WYR_M(NextButton))

namespace {

constexpr int kMapScene = 3;

void popIn(wyr::GameObject& o) {
    o.setActive(true);
    wyr::tweenScale(o, 1, 0.25f).from(wyr::Vec3{0, 0, 0});
}

}  // namespace

void EndMiniGamePanel::makeEndGame() {
    if (auto* analytics = gameAnalytics())
        analytics->progressionEvent(wyr::services::ProgressionStatus::Complete, "Minigame");
    if (ExampleGUI* hub = ExampleGUI::find()) hub->newEndMiniGame();
    gameObject().child(0)->setActive(true);
    if (wyr::GameObject* p = gameObject().parent())
        if (auto* canvas = p->getComponent<wyr::Canvas>()) canvas->sortingOrder = 6;
    coinText->text = std::to_string(collectedMoney);
    startSequence("openPhase");
}

wyr::Sequence EndMiniGamePanel::openPhase() {
    wyr::WaitSeconds first{1};
    co_await first;
    popIn(*rewardedButton);
    wyr::WaitSeconds second{2};
    co_await second;
    popIn(*replayButton);
    wyr::WaitSeconds third{1};
    co_await third;
    popIn(*nextButton);
    wyr::WaitSeconds last{0.1};
    co_await last;
    for (wyr::ObjectHandle& k : konfeti)
        if (wyr::GameObject* o = k.get()) o->setActive(false);
}

void EndMiniGamePanel::DoubleCoinRewardButton() {
    // No ad manager in the scene: nothing happens; the plain reward is still paid on leaving.
    TevoDemoScript* ads = TevoDemoScript::find();
    if (!ads) return;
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
    Prefs::SetInt("mg" + std::to_string(Prefs::GetInt("miniGameIndex")), 1);
    world().loadScene(kMapScene);
}
