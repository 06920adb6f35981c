/*
 * Runs a timed quiz in which each item is answered with one of two sides. start chooses a
 * category, draws its items and shows the first. For each answer the slider calls CheckAnswerState
 * and then PrepareQuestion, which moves to the next item. The game ends when the items or the time
 * run out; both ways set minigameEnded and start FinishGameEffect, which shows the score and
 * passes the coins to the end panel.
 */
#include "minigames/slide_to_side/MGSlideToSideManager.h"

#include <string>

#include "core/SaveLoadManager.h"
#include "minigames/MiniGameRound.h"
#include "minigames/end_panel/EndMiniGamePanel.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"

WYR_METHODS(MGSlideToSideManager, WYR_M(PrepareQuestion), WYR_M(Timer), WYR_M(FinishGameEffect),
            WYR_M(ShowT))

namespace {

constexpr float kEffectTime = 0.25f;
// The side panels leave by this many canvas units each at the end.
constexpr float kSidesApart = 300;

std::string leftLabel(int n) {
    return std::to_string(n) + " left";
}

wyr::FadeGroup& fadeGroupOf(wyr::ObjectHandle panel) {
    auto* group = panel->getComponent<wyr::FadeGroup>();
    if (!group) throw wyr::MissingReference("FadeGroup on TutorialPanel");
    return *group;
}

// The object of a referenced component; throws MissingReference when it is gone.
template <class T>
wyr::GameObject& objectOf(const wyr::Ref<T>& r) {
    return r->gameObject();
}

// The target is the present angle plus the turn, so turns add up: a picture resting at 90 and
// turned by 90 goes to 180.
void turnBy(wyr::Image& picture, float degrees, float duration) {
    wyr::GameObject& o = picture.gameObject();
    wyr::tweenLocalRotation(o, {0, 0, o.localEulerAngles.z + degrees}, duration);
}

}  // namespace

void MGSlideToSideManager::start() {
    // Made on demand in a scene without the game: nothing to play, no key to create.
    if (questions.empty()) return;
    // Set only past the check above, so that update never runs the clock of an instance without
    // questions.
    configured_ = true;

    moneyText->text = std::to_string(SaveLoadManager::Instance()->collectedMoney);

    // The category has to be known before drawQuestions, which picks the items by it.
    selectedTitle = minigames::chooseCategory(world().random(), kQuestionSlideTitleCount,
                                              QuestionSlideTitleType::FruitOrVegetables, randTitle);

    startSequence("ShowT");

    minigames::drawQuestions(world().random(), questions, selectedTitle, numberOfQuestions,
                             questionList, questionToAskList);

    // Counts the items actually drawn, not numberOfQuestions, so the label matches the list that
    // PrepareQuestion walks through.
    numberOfLeftQuestion = static_cast<int>(questionToAskList.size());
    leftText->text = leftLabel(numberOfLeftQuestion);
    PrepareQuestion();
}

void MGSlideToSideManager::update() {
    if (configured_ && !minigameEnded) Timer();
}

wyr::Sequence MGSlideToSideManager::ShowT() {
    // Fully shown for 3 s: 3.5 s in all with the two fades.
    wyr::tweenAlpha(fadeGroupOf(TutorialPanel), 1, 0.25f);
    // The wait starts together with the fade-in, so it includes those 0.25 s.
    wyr::WaitSeconds shown{0.25 + 3};
    co_await shown;
    wyr::tweenAlpha(fadeGroupOf(TutorialPanel), 0, 0.25f);
}

void MGSlideToSideManager::PrepareQuestion() {
    // questionNo is the index of the next item to show. With 25 items, calls 1 to 25 each show one
    // and call 26, made after the last answer, ends the game. An empty list ends it on the first
    // call.
    if (questionNo >= static_cast<int>(questionToAskList.size())) {
        minigameEnded = true;
        wyr::log::info("mini game ended!!!");
        startSequence("FinishGameEffect");
        return;
    }
    const QuestionSlideToSideSO& q = questionToAskList[static_cast<size_t>(questionNo)];
    questionNo += 1;
    questionText->text = q.question;
    leftAnswerText->text = q.leftAnswer;
    rightAnswerText->text = q.rightAnswer;
    correctAnswerSide = q.correctSide;
}

// Scores an answer against the item on screen. It must run before PrepareQuestion, which
// overwrites correctAnswerSide with that of the next item.
bool MGSlideToSideManager::CheckAnswerState(SideType selectedSide) {
    // Once the game is over an answer counts for nothing (the slider is shrinking away).
    if (minigameEnded) return false;
    numberOfLeftQuestion -= 1;
    leftText->text = leftLabel(numberOfLeftQuestion);
    const bool correct = selectedSide == correctAnswerSide;
    if (correct)
        correntCounter += 1;
    else
        wrongCounter += 1;
    // The effect runs on its own as a sequence, so the caller can bring up the next item without
    // waiting for it.
    startSequence(AnsweredSideEffect(selectedSide, correct), "AnsweredSideEffect");
    return correct;
}

wyr::Sequence MGSlideToSideManager::AnsweredSideEffect(SideType answeredSide, bool answerState) {
    const float t = kEffectTime;
    const float s = leftSide->localScale.x;  // the resting scale of both panels
    if (answeredSide == SideType::Right) {
        wyr::tweenScale(*rightSide, s + 0.1f, t);
        turnBy(*rightSideImage, 90, t);
    } else if (answeredSide == SideType::Left) {
        wyr::tweenScale(*leftSide, s + 0.1f, t);
        turnBy(*leftSideImage, -90, t);
    }
    if (answeredSide != SideType::Middle)
        wyr::tweenColor(*BGImage, answerState ? correctSideColor : failSideColor, t);
    wyr::WaitSeconds effect{t};
    co_await effect;
    // Both panels are sent back to s, whichever one grew, so the side need not be checked again.
    wyr::tweenScale(*leftSide, s, t);
    wyr::tweenScale(*rightSide, s, t);
    wyr::tweenColor(*BGImage, defaultSideColor, t);
}

void MGSlideToSideManager::Timer() {
    // Besides the time running out, the flag must still be clear, so the clock cannot start the
    // end sequence after the last answer has done so.
    if (minigames::countdownStep(timerC, timerB, timerText,
                                 static_cast<float>(world().deltaTime())) &&
        !minigameEnded) {
        // Set at once rather than inside the sequence: from here on CheckAnswerState refuses
        // answers and update stops the clock, which fixes the score shown later.
        minigameEnded = true;
        startSequence("FinishGameEffect");
    }
}

wyr::Sequence MGSlideToSideManager::FinishGameEffect() {
    wyr::tweenScale(objectOf(slider), 0, 0.5f);
    // The panels are moved by world position, so the distance in canvas units is converted first.
    const wyr::Vec3 apart{kSidesApart * wyr::kWorldPerCanvas, 0, 0};
    wyr::tweenPosition(*leftSide, leftSide->position() - apart, 3);
    wyr::tweenPosition(*rightSide, rightSide->position() + apart, 3);
    wyr::tweenScale(*timer, 0, 0.5f);
    wyr::tweenScale(objectOf(leftText), 0, 0.5f);

    wyr::WaitSeconds banner{1};
    co_await banner;
    CorrectText->setActive(true);
    auto* bannerText = CorrectText->child(0)->getComponent<wyr::Text>();
    if (!bannerText) throw wyr::MissingReference("Text on the first child of CorrectText");
    bannerText->text = std::to_string(correntCounter) + " Correct";

    // Together with the first wait this makes 3.5 s, so the three-second slide of the panels is
    // over before they are switched off.
    wyr::WaitSeconds panel{2.5};
    co_await panel;
    auto* endPanel = endMiniGamePanel->getComponent<EndMiniGamePanel>();
    if (!endPanel) throw wyr::MissingReference("EndMiniGamePanel on endMiniGamePanel");
    // Wrong answers cost nothing: 7 correct pay 140 coins, however many were missed. The amount is
    // stored before the panel is started below.
    endPanel->collectedMoney = correntCounter * 20;
    CorrectText->setActive(false);
    objectOf(slider).setActive(false);
    leftSide->setActive(false);
    rightSide->setActive(false);
    endPanel->makeEndGame();
}
