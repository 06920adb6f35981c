/*
 * Runs the level-end card: the saved index picks the card's texts, an unlock swaps its two looks,
 * and leaving stores the next index and loads the map scene. makeEndGame() relies on start()
 * having loaded that index. Both unlock buttons end in UnlockCard(); the video one gets there
 * through a callback that also sets isRewardedWatched, which later lets nextButtonPressed() leave
 * without an interstitial.
 */
#include "questions/endLevelPanelScript.h"

#include <string>

#include "core/Prefs.h"
#include "core/SaveLoadManager.h"
#include "online/ExampleGUI.h"
#include "online/TevoDemoScript.h"
#include "platform/engine/log.h"
#include "questions/QuestionManager.h"
#include "ui/EndPanelOpening.h"

WYR_METHODS(endLevelPanelScript, WYR_M(makeEndGame), WYR_M(openPhase), WYR_M(unlockCardCoinButton),
            WYR_M(unlockCardAdsButton), WYR_M(unlockCardAdsButtonSuccess), WYR_M(unlcokingPhase),
            WYR_M(nextButtonPressed), WYR_M(nextButtonAfterAds))

namespace {

constexpr int kCardPrice = 100;
constexpr int kMapScene = 3;

// A card list that shrank under a saved index shows its first card rather than reading past it.
const std::string& cardText(const std::vector<std::string>& texts, int index) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    if (texts.empty()) return none;
    // With three texts, index 2 gives the last one, while 3 or -1 gives the first.
    return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)]
                                                                : texts.front();
}

void makeUnpressable(wyr::ObjectHandle o) {
    if (auto* b = o->getComponent<wyr::Button>()) b->interactable = false;
}

}  // namespace

void endLevelPanelScript::start() {
    index = Prefs::GetInt("endGameContent");
}

void endLevelPanelScript::makeEndGame() {
    end_panels::showOverScene(gameObject());
    unlockedContentText->text = cardText(unlockedContent, index);
    locakedContentText->text = cardText(locakedContent, index);
    startSequence("openPhase");
}

wyr::Sequence endLevelPanelScript::openPhase() {
    return end_panels::popInButtons(rewardedButton, coinButton, nextButton, konfeti);
}

void endLevelPanelScript::UnlockCard() {
    startSequence("unlcokingPhase");
    lockedPanel->setActive(false);
    unlockedPanel->setActive(true);
    makeUnpressable(coinButton);
    makeUnpressable(rewardedButton);
}

void endLevelPanelScript::unlockCardCoinButton() {
    SaveLoadManager* wallet = SaveLoadManager::Instance();
    if (wallet->collectedMoney >= kCardPrice) {
        wallet->SpentMoney(kCardPrice);
        if (wyr::Text* label = QuestionManager::Instance()->moneyText.get())
            label->text = std::to_string(wallet->collectedMoney);
    }
    UnlockCard();
}

void endLevelPanelScript::unlockCardAdsButton() {
    if (ExampleGUI* hub = ExampleGUI::find()) hub->newRewardedClicked();
    // No ad manager in the scene: the card stays locked; paying or leaving still work.
    TevoDemoScript* ads = TevoDemoScript::find();
    if (!ads) return;
    // The video can end after this panel is destroyed, so the callback holds a Ref and checks it
    // instead of using a raw this.
    wyr::Ref<endLevelPanelScript> self(this);
    ads->ShowRewardedVideo("contentUnlock", [self] {
        if (endLevelPanelScript* panel = self.get())
            panel->unlockCardAdsButtonSuccess();
        else
            wyr::log::warning("contentUnlock reward dropped: its endLevelPanelScript is gone");
    });
}

void endLevelPanelScript::unlockCardAdsButtonSuccess() {
    // Set only on this path: after paying with coins, nextButtonPressed() still asks for an
    // interstitial.
    isRewardedWatched = true;
    UnlockCard();
}

wyr::Sequence endLevelPanelScript::unlcokingPhase() {
    unlockEffect->setActive(true);
    wyr::WaitSeconds flash{0.75};
    co_await flash;
    unlockEffect->setActive(false);
}

void endLevelPanelScript::nextButtonPressed() {
    if (isRewardedWatched) {
        nextButtonAfterAds();
        return;
    }
    // Without an ad manager the interstitial counts as skipped.
    TevoDemoScript* ads = TevoDemoScript::find();
    if (!ads) {
        nextButtonAfterAds();
        return;
    }
    wyr::Ref<endLevelPanelScript> self(this);
    ads->ShowInterstitial([self] {
        if (endLevelPanelScript* panel = self.get()) panel->nextButtonAfterAds();
    });
}

void endLevelPanelScript::nextButtonAfterAds() {
    // The index advances whether or not the card was unlocked. With five texts, 4 becomes 5 and
    // wraps to 0; an empty list also ends at 0.
    index += 1;
    if (index >= static_cast<int>(unlockedContent.size())) index = 0;
    // Saved before the scene changes, so the next panel's start() reads the advanced index.
    Prefs::SetInt("endGameContent", index);
    world().loadScene(kMapScene);
}
