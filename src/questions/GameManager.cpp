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

void replace(wyr::TweenHandle& slot, wyr::TweenHandle next) {
    slot.kill();
    slot = next;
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
    wyr::TweenHandle& chosenMove = rightChosen ? rightMove_ : leftMove_;
    wyr::TweenHandle& otherMove = rightChosen ? leftMove_ : rightMove_;
    replace(chosenMove, wyr::tweenLocalRotation(*chosen, {0, 0, rightChosen ? -30.f : 30.f}, 1));
    setColor(chosen, green);
    setAlpha(rightChosen ? rightFrame : leftFrame, 1);
    replace(otherMove, wyr::tweenLocalRotation(*other, {0, 0, 0}, 1));
    setColor(other, white);
    setAlpha(rightChosen ? leftFrame : rightFrame, 0);
}

void GameManager::ScalePreview(bool rightChosen) {
    wyr::ObjectHandle chosen = rightChosen ? rightQuestion : leftQuestion;
    wyr::ObjectHandle other = rightChosen ? leftQuestion : rightQuestion;
    wyr::TweenHandle& chosenMove = rightChosen ? rightMove_ : leftMove_;
    wyr::TweenHandle& otherMove = rightChosen ? leftMove_ : rightMove_;
    wyr::TweenHandle& chosenChildMove = rightChosen ? rightChildMove_ : leftChildMove_;
    wyr::TweenHandle& otherChildMove = rightChosen ? leftChildMove_ : rightChildMove_;

    replace(chosenMove, wyr::tweenScale(*chosen, 1.3f, 1));
    replace(chosenChildMove, wyr::tweenScale(*chosen->child(0), 1.2f, 1));
    setAlpha(rightChosen ? rightFrame : leftFrame, 1);

    otherMove.kill();
    other->localScale = {1, 1, 1};
    setAlpha(rightChosen ? leftFrame : rightFrame, 0);
    // The other card's picture snaps back when the right side is chosen and eases back otherwise.
    if (rightChosen) {
        otherChildMove.kill();
        other->child(0)->localScale = {1, 1, 1};
    } else {
        replace(otherChildMove, wyr::tweenScale(*other->child(0), 1, 1));
    }
}
