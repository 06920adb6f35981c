#pragma once
// The sorting quiz of scene 5: one category's items shown one after another, each answered by
// pushing the slider to a side; the side panels pop, the background flashes, a countdown runs,
// and the score is paid through the mini-game end panel (20 coins per correct answer).
//
// Wiring (scene builder):
//  - `slider` is the answer slider carrying MGRightSideSlider (range 0..10, resting at 5);
//  - `leftSide` / `rightSide` are the side panels (scaled on an answer, moved apart at the end);
//    `leftSideImage` / `rightSideImage` the pictures on them (a quarter turn per answer);
//  - `TutorialPanel` carries a wyr::FadeGroup (alpha 0, not blocking: the game runs under it);
//  - `CorrectText` is the result banner, hidden; its first child carries the Text;
//  - `endMiniGamePanel` is the object carrying EndMiniGamePanel;
//  - `timer` is the countdown display, `timerText` its number, `leftText` the "N left" label.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "minigames/slide_to_side/QuestionSlideToSideSO.h"
#include "platform/ui/ui.h"

class MGSlideToSideManager : public Singleton<MGSlideToSideManager> {
    WYR_CLASS(MGSlideToSideManager)
  public:
    QuestionSlideTitleType selectedTitle = QuestionSlideTitleType::FruitOrVegetables;
    int numberOfQuestions = 25;
    std::vector<QuestionSlideToSideSO> questions;
    std::vector<QuestionSlideToSideSO> questionList;
    std::vector<QuestionSlideToSideSO> questionToAskList;
    wyr::Ref<wyr::Text> moneyText;
    wyr::Ref<wyr::Text> leftText;
    wyr::Ref<wyr::Slider> slider;
    wyr::ObjectHandle leftSide, rightSide;
    wyr::ObjectHandle TutorialPanel;
    wyr::Ref<wyr::Image> leftSideImage, rightSideImage;
    wyr::Color defaultSideColor, correctSideColor, failSideColor;
    wyr::Ref<wyr::Text> questionText, leftAnswerText, rightAnswerText;
    wyr::Ref<wyr::Image> BGImage;
    std::string defaultBG, correctBG, failBG;  // not used by the game
    wyr::Ref<wyr::Image> holderImage;          // not used by the game
    wyr::ObjectHandle endMiniGamePanel;
    wyr::ObjectHandle CorrectText;
    wyr::ObjectHandle timer;
    wyr::Ref<wyr::Text> timerText;
    float timerC = 10;

    void PrepareQuestion();
    bool CheckAnswerState(SideType selectedSide);
    void Timer();
    wyr::Sequence AnsweredSideEffect(SideType answeredSide, bool answerState);
    wyr::Sequence FinishGameEffect();

    // Read-only views of the run for the slider and for tests.
    bool ended() const { return minigameEnded; }
    int correctAnswers() const { return correntCounter; }
    int wrongAnswers() const { return wrongCounter; }
    int itemsLeft() const { return numberOfLeftQuestion; }
    SideType correctSide() const { return correctAnswerSide; }

  protected:
    void start() override;
    void update() override;

  private:
    wyr::Sequence ShowT();

    bool timerB = true;
    SideType correctAnswerSide = SideType::Left;
    int questionNo = 0;
    int numberOfLeftQuestion = 0;
    bool minigameEnded = false;
    int correntCounter = 0;
    int wrongCounter = 0;
    QuestionSlideTitleType randTitle = QuestionSlideTitleType::FruitOrVegetables;
    bool configured_ = false;  // false for an instance made on demand: it plays nothing
};
