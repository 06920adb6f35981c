#pragma once
// The question scene's controller: picks the question by the saved number, fills the screen,
// switches to the answered state, and leads on to the next question or the level end.
#include <vector>

#include "core/Singleton.h"
#include "platform/ui/ui.h"
#include "questions/QuestionSO.h"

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

    void PrepareQuestion(const QuestionSO& questionData);
    void QuestionAnswered();
    void showTutorial();
    void showTutorialAnim();
    void NextButton();
    void NextButtonAfterAds();
    void OpenSettings();

protected:
    void start() override;
};
