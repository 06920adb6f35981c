#pragma once
// The question scene's controller: picks the question by the saved number, fills the screen,
// switches to the answered state, and leads on to the next question or the level end.
//
// Wiring (scene builder):
//  - one per question scene (scene 1: mecType Slider, scene 2: DragDrop), both with the same
//    `questions` catalogue in the same order.
//  - levelBar carries LevelBar; wyrSlider is the answer slider object (hidden on the answer);
//    fakeStatistic (the StatisticSlider display) and nextButton are built inactive and shown
//    on the answer; nextButton binds NextButton, the settings button binds OpenSettings.
//  - questionSprite: the picture Image (slider scene); genericGuy: the figure shown instead.
//  - leftOptionText / rightOptionText: option labels; in the drag-and-drop scene their parents
//    are shown or hidden by `dragDropOptions`. dragDropField: parent of the drag object.
//  - tutorialPanel / tutorialPanelAnim carry a FadeGroup (start at alpha 0).
//  - tutorialHand: the scene's handAnimScript (settings-button lock during a tutorial). When
//    left unset, the scene's one active handAnimScript is used; none: the lock is skipped.
//  - The level-end panel is found as the scene's one active endLevelPanelScript.
//  - An empty catalogue (made on demand by Instance() outside the question scenes) does nothing.
#include <vector>

#include "core/Singleton.h"
#include "platform/ui/ui.h"
#include "questions/QuestionSO.h"
#include "ui/TutorialHands.h"

class QuestionManager : public Singleton<QuestionManager> {
    WYR_CLASS(QuestionManager)
  public:
    MecType mecType = MecType::Slider;
    int questionPerLevel = 3;
    std::vector<QuestionSO> questions;
    wyr::ObjectHandle levelBar;
    wyr::Ref<wyr::Text> moneyText;
    wyr::Ref<wyr::Text> wyrText;
    wyr::Ref<wyr::Image> questionSprite;
    wyr::ObjectHandle genericGuy;
    wyr::Ref<wyr::Text> leftOptionText;
    wyr::Ref<wyr::Text> rightOptionText;
    wyr::ObjectHandle wyrSlider;
    wyr::ObjectHandle fakeStatistic;
    wyr::ObjectHandle nextButton;
    wyr::ObjectHandle settingsPanel;
    wyr::ObjectHandle dragDropField;
    wyr::ObjectHandle tutorialPanel;
    wyr::ObjectHandle tutorialPanelAnim;
    bool dragDropOptions = false;
    wyr::Ref<handAnimScript> tutorialHand;

    void PrepareQuestion(const QuestionSO& questionData);
    void QuestionAnswered();
    void showTutorial();
    void showTutorialAnim();
    void NextButton();
    void NextButtonAfterAds();
    void OpenSettings();
    // True once QuestionAnswered has run in this scene: a question takes one answer.
    bool answerTaken() const { return answerTaken_; }

  protected:
    void start() override;

  private:
    void SetUpTutorial();
    bool answerTaken_ = false;
};
