/*
 * Fills a cooldown image over time and previews an answer on two cards while a slider is moved.
 * Each frame, update reads the slider: above 0.5 chooses the right card, below it the left, and
 * exactly 0.5 leaves the cards as they are. The rotate and scale previews then set the frames and
 * steer the cards through moveTo, which keeps one tween per Move.
 */
#include "questions/GameManager.h"

#include "platform/ui/ui.h"

WYR_METHODS(GameManager, WYR_M(wyrText))

namespace {

void setAlpha(wyr::ObjectHandle o, float a) {
    if (auto* img = o->getComponent<wyr::Image>()) img->color.a = a;
}

void setColor(wyr::ObjectHandle o, wyr::Color c) {
    if (auto* img = o->getComponent<wyr::Image>()) img->color = c;
}

template <class Start>
void moveTo(auto& move, wyr::Vec3 to, Start start) {
    // The previews ask for the same target every frame; without this test the one-second tween
    // would restart each time and hardly advance. A different target replaces the running tween at
    // once.
    if (move.tween.active() && move.to == to) return;
    move.tween.kill();
    move.to = to;
    // start is called only after the old tween is killed, so two tweens never drive the same Move.
    move.tween = start();
}

void stop(auto& move) {
    move.tween.kill();
}

}  // namespace

void GameManager::wyrText() {}

void GameManager::start() {
    coolingDown = true;
}

void GameManager::update() {
    if (coolingDown)
        if (auto* img = fillLevel->getComponent<wyr::Image>())
            img->fillAmount += (1 / waitTime) * static_cast<float>(world().deltaTime());

    // With neither mode on, the slider is not looked up at all. With both on, rotation wins.
    if (!AnswerRotate && !AnswerScale) return;
    auto* slider = sliderAnswer->getComponent<wyr::Slider>();
    if (!slider) throw wyr::MissingReference("Slider on sliderAnswer");
    float v = slider->value();
    if (v == 0.5f) return;
    if (AnswerRotate)
        RotatePreview(v > 0.5f);
    else
        ScalePreview(v > 0.5f);
}

void GameManager::RotatePreview(bool rightChosen) {
    const wyr::Color green{0, 1, 0, 1}, white{1, 1, 1, 1};
    wyr::ObjectHandle chosen = rightChosen ? rightQuestion : leftQuestion;
    wyr::ObjectHandle other = rightChosen ? leftQuestion : rightQuestion;
    Move& chosenMove = rightChosen ? rightMove_ : leftMove_;
    Move& otherMove = rightChosen ? leftMove_ : rightMove_;
    // A slider at 0.8 turns the right card to -30 degrees about z and the left one back to 0.
    const wyr::Vec3 tilt{0, 0, rightChosen ? -30.f : 30.f}, upright{0, 0, 0};
    moveTo(chosenMove, tilt,
           [&] { return wyr::TweenHandle(wyr::tweenLocalRotation(*chosen, tilt, 1)); });
    setColor(chosen, green);
    setAlpha(rightChosen ? rightFrame : leftFrame, 1);
    moveTo(otherMove, upright,
           [&] { return wyr::TweenHandle(wyr::tweenLocalRotation(*other, upright, 1)); });
    setColor(other, white);
    setAlpha(rightChosen ? leftFrame : rightFrame, 0);
}

void GameManager::ScalePreview(bool rightChosen) {
    wyr::ObjectHandle chosen = rightChosen ? rightQuestion : leftQuestion;
    wyr::ObjectHandle other = rightChosen ? leftQuestion : rightQuestion;
    Move& chosenMove = rightChosen ? rightMove_ : leftMove_;
    Move& otherMove = rightChosen ? leftMove_ : rightMove_;
    Move& chosenChildMove = rightChosen ? rightChildMove_ : leftChildMove_;
    Move& otherChildMove = rightChosen ? leftChildMove_ : rightChildMove_;
    // Both cards need a child at index 0, since its scale is driven along with the card's.
    wyr::GameObject* chosenChild = chosen->child(0);
    wyr::GameObject* otherChild = other->child(0);
    const wyr::Vec3 big{1.3f, 1.3f, 1.3f}, bigChild{1.2f, 1.2f, 1.2f}, one{1, 1, 1};

    moveTo(chosenMove, big, [&] { return wyr::TweenHandle(wyr::tweenScale(*chosen, big, 1)); });
    moveTo(chosenChildMove, bigChild,
           [&] { return wyr::TweenHandle(wyr::tweenScale(*chosenChild, bigChild, 1)); });
    setAlpha(rightChosen ? rightFrame : leftFrame, 1);

    // Killed before the scale is set, or a running tween would overwrite it on its next step.
    stop(otherMove);
    other->localScale = one;
    setAlpha(rightChosen ? leftFrame : rightFrame, 0);
    // The other card's picture snaps back when the right side is chosen and eases back otherwise.
    if (rightChosen) {
        stop(otherChildMove);
        otherChild->localScale = one;
    } else {
        moveTo(otherChildMove, one,
               [&] { return wyr::TweenHandle(wyr::tweenScale(*otherChild, one, 1)); });
    }
}
