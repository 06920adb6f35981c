/*
 * Runs a question scene from the saved question number to the next scene load. On start it brings
 * the number into the catalogue's range, draws the question, moves to the other scene if the
 * mechanic calls for it and sets up the tutorial. An answer then switches the screen to its
 * results and fills the level bar, which also marks a finished level. The next button reads that
 * mark to choose between the level-end panel and the next question.
 */
#include "questions/QuestionManager.h"

#include <string>

#include "core/Prefs.h"
#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "online/Analytics.h"
#include "online/ExampleGUI.h"
#include "platform/ui/ui_tweens.h"
#include "questions/LevelBar.h"
#include "questions/endLevelPanelScript.h"

// SetUpTutorial names showTutorial and showTutorialAnim as strings, so a rename has to reach both
// places.
WYR_METHODS(QuestionManager, WYR_M(QuestionAnswered), WYR_M(showTutorial), WYR_M(showTutorialAnim),
            WYR_M(NextButton), WYR_M(NextButtonAfterAds), WYR_M(OpenSettings))

namespace {

constexpr int kSliderScene = 1;
constexpr int kDragDropScene = 2;

// Both events of one question carry the stored numbers, which the answer controls advance only
// after QuestionAnswered.
void reportProgression(wyr::services::ProgressionStatus status) {
    auto* analytics = gameAnalytics();
    if (!analytics) return;
    analytics->progressionEvent(status, "Level " + std::to_string(Prefs::GetInt("level")),
                                "q " + std::to_string(Prefs::GetInt("question")));
}

void fadeIn(wyr::ObjectHandle panel) {
    auto* group = panel->getComponent<wyr::FadeGroup>();
    if (!group) throw wyr::MissingReference("FadeGroup on the tutorial panel");
    wyr::tweenAlpha(*group, 1, 0.25f);
}

// Switches the label's parent, so everything else under that parent goes with it. An unset label
// or one without a parent is passed over.
void showParent(const wyr::Ref<wyr::Text>& label, bool on) {
    if (wyr::GameObject* o = label.object())
        if (wyr::GameObject* p = o->parent()) p->setActive(on);
}

}  // namespace

void QuestionManager::start() {
    // Made on demand in a scene without questions: nothing to show, nothing to load or reset.
    if (questions.empty()) return;

    SaveLoadManager* progress = SaveLoadManager::Instance();  // creates the keys on a first run
    const int size = static_cast<int>(questions.size());
    int q = Prefs::GetInt("question");
    // Question numbers count from 1 and the catalogue from 0. With 10 questions, 1 to 10 are read
    // at index 0 to 9, 11 is the normal end of a pass, and 0 or 12 is a number that no longer
    // fits.
    if (q < 1 || q > size) {
        if (q == size + 1) {
            // The last question closed a level and the map led on: a new pass begins.
            wyr::log::warning("All questions answered!!!");
        } else {
            // A catalogue that shrank under the saved number: start over, not read past it.
            wyr::log::warning("Stored question " + std::to_string(q) +
                              " is outside the catalogue of " + std::to_string(size) +
                              " questions; numbering restarts at 1");
        }
        progress->ResetQuestionData();
        q = 1;
    }
    PrepareQuestion(questions[static_cast<size_t>(q - 1)]);

    // A scene is loaded only when the active one does not match the mechanic; without the index
    // test the matching scene would load itself again on every start.
    const MecType mechanic = questions[static_cast<size_t>(q - 1)].mechanic;
    const int active = world().activeSceneIndex();
    if (mechanic == MecType::DragDrop && active != kDragDropScene)
        world().loadScene(kDragDropScene);
    else if (mechanic == MecType::Slider && active != kSliderScene)
        world().loadScene(kSliderScene);

    moneyText->text = std::to_string(progress->collectedMoney);
    SetUpTutorial();
}

void QuestionManager::SetUpTutorial() {
    SaveLoadManager* progress = SaveLoadManager::Instance();
    // Resolved before the drag-and-drop panel is hidden: the hand may live on it.
    handAnimScript* hand =
        tutorialHand ? tutorialHand.get() : world().findObjectOfType<handAnimScript>();
    if (mecType == MecType::Slider) {
        // Level and question must both match. At 3 questions a level they agree, since level 4
        // holds questions 10 to 12.
        if (progress->levelNo == 4 && progress->questionNo == 11) {
            invoke("showTutorial", 1);
            if (hand) hand->hideSettings();
        } else if (hand) {
            hand->fixSettings();
        }
    }
    if (mecType == MecType::DragDrop) {
        if (progress->levelNo == 1 && progress->questionNo == 1) {
            invoke("showTutorialAnim", 1);
            if (hand) hand->hideSettings();
        } else {
            // Outside the first question the whole panel is switched off, not just left
            // transparent.
            tutorialPanelAnim->setActive(false);
            if (hand) hand->fixSettings();
        }
    }
}

void QuestionManager::PrepareQuestion(const QuestionSO& questionData) {
    if (dragDropOptions)
        wyrText->text = "Would you rather  ...?";
    else
        wyrText->text =
            "Would you rather \n<size=90><b>" + questionData.keyword + "</b></size> ...?";

    // From here on the scene's own mecType decides what is filled in, not the question's mechanic,
    // because the two scenes have different objects wired.
    if (mecType == MecType::DragDrop) {
        if (questionData.dragDropObject) {
            wyr::GameObject& figure =
                world().instantiate(questionData.dragDropObject, dragDropField.get());
            // Placed at the field's origin at full size, whatever position and scale the template
            // carries.
            figure.localPosition = {0, 0, 0};
            figure.localScale = {1, 1, 1};
        }
        showParent(leftOptionText, dragDropOptions);
        showParent(rightOptionText, dragDropOptions);
        if (dragDropOptions) {
            leftOptionText->text = questionData.leftOption;
            rightOptionText->text = questionData.rightOption;
        }
    }

    if (mecType == MecType::Slider) {
        // The picture and the generic figure exclude each other, so each branch sets both and
        // nothing depends on how the scene was built.
        if (questionData.genericGuy) {
            questionSprite->setEnabled(false);
            genericGuy->setActive(true);
        } else {
            questionSprite->setEnabled(true);
            questionSprite->sprite = questionData.questionSprite;
            genericGuy->setActive(false);
        }
        leftOptionText->text = questionData.leftOption;
        rightOptionText->text = questionData.rightOption;
    }

    if (ExampleGUI* hub = ExampleGUI::find()) hub->newStartQuestion();
    reportProgression(wyr::services::ProgressionStatus::Start);
}

void QuestionManager::QuestionAnswered() {
    // Set before anything else, so answerTaken() already holds if a later step throws, for example
    // on a missing LevelBar.
    answerTaken_ = true;
    if (mecType == MecType::Slider) wyrSlider->setActive(false);
    fakeStatistic->setActive(true);
    auto* bar = levelBar->getComponent<LevelBar>();
    if (!bar) throw wyr::MissingReference("LevelBar on levelBar");
    // Reads the stored question number, so it has to run before the answer controls advance it. It
    // also sets levelAchieved, which NextButton looks at later.
    bar->FillLevelBar(0.5f);
    nextButton->setActive(true);
    if (ExampleGUI* hub = ExampleGUI::find()) hub->newEndQuestion();
    reportProgression(wyr::services::ProgressionStatus::Complete);
}

void QuestionManager::showTutorial() {
    fadeIn(tutorialPanel);
}

void QuestionManager::showTutorialAnim() {
    fadeIn(tutorialPanelAnim);
}

void QuestionManager::NextButton() {
    // Unlike QuestionAnswered, a missing bar is no error here: the flow simply continues with the
    // next question.
    LevelBar* bar = levelBar ? levelBar->getComponent<LevelBar>() : nullptr;
    endLevelPanelScript* panel = world().findObjectOfType<endLevelPanelScript>();
    if (bar && bar->levelAchieved && panel) {
        panel->makeEndGame();
        // Hidden so that a second press cannot open the level end again while the panel is up.
        nextButton->setActive(false);
    } else {
        // A scene without a level-end panel goes on to the next question instead of stalling.
        NextButtonAfterAds();
    }
    SFXManager::Instance()->PlaySoundEffect("Click_Open");
}

void QuestionManager::NextButtonAfterAds() {
    SaveLoadManager* progress = SaveLoadManager::Instance();
    // Tested before the catalogue is indexed, since the stored number may by now lie past the last
    // question. The reset makes the slider scene begin a new pass.
    if (progress->AllQuestionsAnswered()) {
        wyr::log::warning("All questions answered!!!");
        progress->ResetQuestionData();
        world().loadScene(kSliderScene);
        return;
    }
    // Out-of-range numbers go to the slider scene, whose start puts the numbering right.
    int q = Prefs::GetInt("question");
    // The range tests must come first: for q = 0, q - 1 cast to size_t would become a huge index.
    bool dragDrop = q >= 1 && q <= static_cast<int>(questions.size()) &&
                    questions[static_cast<size_t>(q - 1)].mechanic == MecType::DragDrop;
    world().loadScene(dragDrop ? kDragDropScene : kSliderScene);
}

void QuestionManager::OpenSettings() {
    settingsPanel->setActive(true);
    SFXManager::Instance()->PlaySoundEffect("Settings_Open");
}
