#include "map/MapLevelButton.h"

#include <string>

#include "core/Prefs.h"
#include "online/Analytics.h"
#include "online/ExampleGUI.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tweens.h"
#include "questions/LevelLength.h"
#include "questions/QuestionManager.h"

WYR_METHODS(MapLevelButton, WYR_M(CompletedLevelMode), WYR_M(CurrentLevelMode),
            WYR_M(UncompletedLevelMode), WYR_M(GoToLevel), WYR_M(openMiniGameButton),
            WYR_M(currentModeWait), WYR_M(unlockPhase))

namespace {

// What a level's fill rises by per answered question: 1/n in single precision (0.33333334 for
// three questions a level).
float fillPerQuestion(int perLevel) {
    return 1.f / static_cast<float>(perLevel);
}

void setFill(const wyr::ObjectHandle& fillImage, float amount) {
    auto* image = fillImage->getComponent<wyr::Image>();
    if (!image) throw wyr::MissingReference("Image on fillImage");
    wyr::tweenFill(*image, amount, 0.f);
}

}  // namespace

void MapLevelButton::setInteractable(bool on) {
    auto* button = gameObject().getComponent<wyr::Button>();
    if (!button) throw wyr::MissingReference("Button on " + gameObject().name());
    button->interactable = on;
    // A button showing currentMode is tappable again the frame after it was turned off (completed
    // buttons show it too). Checked once here instead of every frame, so a long map costs nothing
    // per frame for its buttons.
    if (!on && gameObject().activeInHierarchy()) {
        stopSequence("tappableAgain");
        startSequence(tappableAgain(), "tappableAgain");
    }
}

wyr::Sequence MapLevelButton::tappableAgain() {
    wyr::NextFrame next;
    co_await next;
    if (wyr::GameObject* current = currentMode.get(); current && current->activeSelf())
        setInteractable(true);
}

void MapLevelButton::start() {
    if (!isMiniGame) return;
    const std::string key = "mg" + std::to_string(miniGameIndex);
    if (!Prefs::HasKey(key)) {
        miniGameCompleted = false;
        Prefs::SetInt(key, 0);
        UncompletedLevelMode();
        return;
    }
    const int value = Prefs::GetInt(key);
    if (value == 0) {
        miniGameCompleted = false;
        UncompletedLevelMode();
    } else if (value == 1) {
        miniGameCompleted = true;
        CompletedLevelMode();
    }
    // Any other value: the button keeps the look the scene gave it.
}

void MapLevelButton::CompletedLevelMode() {
    completedMode->setActive(true);
    currentMode->setActive(true);
    currentMode->child(0)->setActive(false);
    setFill(fillImage, 1.f);
    setInteractable(false);
}

void MapLevelButton::CurrentLevelMode() {
    startSequence("currentModeWait");
}

void MapLevelButton::UncompletedLevelMode() {
    stopSequence("unlockPhase");
    setInteractable(false);
    lockedMode->setActive(true);
    lockImage->setActive(!isMiniGame);
    lockImageStar->setActive(isMiniGame);
}

wyr::Sequence MapLevelButton::currentModeWait() {
    // Lets every mini-game button's start read its saved key before miniGameCompleted is used.
    wyr::WaitSeconds settle{1};
    co_await settle;

    MapLevelButton* miniGame = connectedMiniGame.get();
    if (!miniGame || miniGame->miniGameCompleted) {
        currentMode->setActive(true);
        // The share of the level answered, by the level length the answers count with.
        const int perLevel = questionsPerLevel(QuestionManager::Instance()->questionPerLevel);
        const int answered = answeredBefore(Prefs::GetInt("question"), perLevel);
        const float fill = static_cast<float>(answered) * fillPerQuestion(perLevel);
        if (fill == 0.f) {
            // Just became playable: play the unlock animation over the lock.
            lockedMode->setActive(true);
            startSequence("unlockPhase");
        }
        if (!isMiniGame) setFill(fillImage, fill);
        setInteractable(true);
    } else {
        // The level waits for its mini-game, which takes the current look instead.
        UncompletedLevelMode();
        miniGame->CurrentLevelMode();
        miniGame->setInteractable(true);
        if (int next = miniGame->miniGameScene(); next >= 0) world().expectScene(next);
        wyr::log::info("Burda");
    }
}

wyr::Sequence MapLevelButton::unlockPhase() {
    wyr::WaitSeconds beforeEffect{0.5};
    co_await beforeEffect;
    openEffect->setActive(true);
    wyr::WaitSeconds beforeUnlock{0.25};
    co_await beforeUnlock;
    lockedMode->setActive(false);
    wyr::WaitSeconds effectTail{0.5};
    co_await effectTail;
    openEffect->setActive(false);
}

int MapLevelButton::miniGameScene() const {
    if (!isMiniGame) return -1;
    return miniGameOne ? 4 : miniGameTwo ? 5 : miniGameThree ? 6 : -1;
}

void MapLevelButton::GoToLevel() {
    if (!isMiniGame) {
        world().loadScene(1);
        return;
    }
    if (auto* analytics = gameAnalytics())
        analytics->progressionEvent(wyr::services::ProgressionStatus::Start, "Minigame");
    {
        Prefs::Batch step;
        Prefs::SetInt("miniGameIndex", miniGameIndex);
        Prefs::SetInt("miniGameEnum", miniGameEnumNo);
    }
    if (auto* hub = ExampleGUI::find()) hub->newStartMiniGame();
    // Exactly one flag is expected; the first one set wins.
    if (miniGameOne) {
        world().loadScene(4);
    } else if (miniGameTwo) {
        world().loadScene(5);
    } else if (miniGameThree) {
        world().loadScene(6);
    }
}

void MapLevelButton::openMiniGameButton() {}
