/*
 * Plays one round of a guessing game: a countdown, a random draw and the result. update steps the
 * countdown on each frame, and when it runs out Circles draws a number and compares it with the
 * pick that SixthSenseClick::Click stored in sixthSenseClick. The instructions run beside this as
 * a sequence and do not hold the countdown back.
 */
#include "minigames/sixth_sense/SixthSense.h"

#include "minigames/sixth_sense/Countdown.h"
#include "platform/tween/tween.h"

WYR_METHODS(SixthSense, WYR_M(DifficultyImage), WYR_M(Timer), WYR_M(Circles), WYR_M(ShowT),
            WYR_M(Next))

namespace {

constexpr int kCircles = 4;
constexpr int kQuestionScene = 1;

}  // namespace

void SixthSense::start() {
    startSequence("ShowT");
    DifficultyImage();
}

void SixthSense::update() {
    Timer();
}

void SixthSense::DifficultyImage() {
    const int i = world().random().range(0, static_cast<int>(difficulties.size()));
    sixth_sense::imageOf(difficulty, "difficulty").sprite =
        sixth_sense::at(difficulties, i, "difficulties");
}

void SixthSense::Timer() {
    if (sixth_sense::countdownStep(timerC, timerB, *timer, static_cast<float>(world().deltaTime())))
        Circles();
}

void SixthSense::Circles() {
    // The draw happens once; a further call changes neither the result nor the revealed circle.
    if (CircleSelected) return;
    CircleSelected = true;
    // The upper bound is exclusive, so w is 0 to 3.
    const int w = world().random().range(0, kCircles);
    wyr::log::info(std::to_string(w));

    EndPanel->setActive(true);
    auto* result = EndPanel->child(0)->getComponent<wyr::Text>();
    if (!result) throw wyr::MissingReference("Text on the first child of EndPanel");
    // Without a pick the pointer is null and the round fails whatever was drawn.
    if (SixthSenseClick* pick = sixthSenseClick.get(); pick && w == pick->CircleNo) {
        result->text = "Success!";
        confeti->setActive(true);
    } else {
        result->text = "Fail!";
    }
    sixth_sense::hideForResult(*timer, *Choose, *text, difficulty);

    // A draw beyond the configured circles reveals nothing.
    if (w >= static_cast<int>(circlesArray.size())) return;
    // The drawn circle is revealed on a miss as well, so the player sees where the object was.
    wyr::GameObject& circle = circlesArray[static_cast<size_t>(w)]->gameObject();
    wyr::tweenLocalY(circle, 100, 2);
    wyr::GameObject& hidden = *circle.child(0);
    hidden.setActive(true);
    wyr::tweenLocalY(hidden, -200, 2);
}

wyr::Sequence SixthSense::ShowT() {
    sixth_sense::showInstructions(TutorialPanel, *Choose, true);
    wyr::WaitSeconds shown{3};
    co_await shown;
    sixth_sense::showInstructions(TutorialPanel, *Choose, false);
}

void SixthSense::Next() {
    world().loadScene(kQuestionScene);
}
