/*
 * Presents the answer shares and pays the reward. ShowStatistic settles the two percentages and
 * starts one count per label, both from 50; the left count also drives the split bar and its
 * marker through UpdateBar. One second later the chosen side's percentage is paid out as coins.
 * The second component reads the bar's fill each frame and shifts the two labels to match.
 */
#include "questions/StatisticSlider.h"

#include <algorithm>
#include <string>

#include "core/ExtensionMethods.h"
#include "core/MoneyUI.h"
#include "core/SFXManager.h"
#include "online/VeskoManager.h"

WYR_NO_METHODS(StatisticSlider)

namespace {

std::string percentText(float share) {
    return std::to_string(static_cast<int>(share)) + "%";
}

}  // namespace

wyr::Sequence StatisticSlider::ShowStatistic(SideType selectedSide) {
    // Runs on the statistics store's object: check this display is still there at every step.
    wyr::Ref<StatisticSlider> self(this);
    wyr::WaitSeconds nextFrame{0};
    co_await nextFrame;
    if (!self) co_return;

    VeskoManager* store = VeskoManager::Instance();
    // With another source the left share keeps the value already in the field. The right share is
    // derived from it, so the two add up to 100.
    if (store->statisticSource == StatisticType::fromVeskoDB)
        leftPercentage = store->leftPercentage;
    rightPercentage = 100 - leftPercentage;

    leftPercentageText->text = "50%";
    rightPercentageText->text = "50%";
    // Must be set before the counts start, because UpdateBar picks the fill direction and marker
    // path by it.
    selectedSideType = selectedSide;
    startSequence(CountPercentage(static_cast<float>(leftPercentage), 50, countSpeed,
                                  leftPercentageText, true),
                  "CountPercentage");
    startSequence(CountPercentage(static_cast<float>(rightPercentage), 50, countSpeed,
                                  rightPercentageText, false),
                  "CountPercentage");
    SFXManager::Instance()->PlaySoundEffect("Level_FillUp");

    // The reward does not wait for the counts. At speed 25 a share of 70 is reached in 0.8
    // seconds, but 90 takes 1.6 and is still counting when the coins come.
    wyr::WaitSeconds beforeReward{1};
    co_await beforeReward;
    if (!self) co_return;

    int reward = 0;
    if (selectedSide == SideType::Right)
        reward = rightPercentage;
    else if (selectedSide == SideType::Left)
        reward = leftPercentage;
    else
        co_return;
    if (auto* coins = world().findObjectOfType<MoneyUI>())
        coins->AddCoins(coins->gameObject().position(), reward);
}

wyr::Sequence StatisticSlider::CountPercentage(float targetPercentage, float currentPercentage,
                                               float speed, wyr::Ref<wyr::Text> text,
                                               bool changeSlider) {
    // The direction is fixed once, and the clamp then stops the last step exactly on the target,
    // so the float equality below can end the loop.
    const bool up = currentPercentage <= targetPercentage;
    for (;;) {
        float step = static_cast<float>(world().deltaTime()) * speed;
        if (up)
            currentPercentage = std::clamp(currentPercentage + step, 0.f, targetPercentage);
        else
            currentPercentage = std::clamp(currentPercentage - step, targetPercentage, 100.f);
        text->text = percentText(currentPercentage);
        if (changeSlider) UpdateBar(currentPercentage, up);
        if (currentPercentage == targetPercentage) co_return;
        wyr::NextFrame next;
        co_await next;
    }
}

void StatisticSlider::UpdateBar(float c, bool countingUp) {
    const auto Remap = &ExtensionMethods::Remap;
    if (auto* own = gameObject().getComponent<wyr::Slider>())
        own->setValue(static_cast<float>(static_cast<int>(Remap(c, 0, 100, 30, 70))));
    wyr::Vec3& marker = maskImage->localPosition;
    // Both branches put the split at the same place: for a left share of 70 the bar fills 0.58
    // from the left, or 0.42 from the right.
    if (selectedSideType == SideType::Left) {
        BGFillBar->fillAmount = Remap(c, 0, 100, 0.3f, 0.7f);
        BGFillBar->fillOrigin = 0;
        marker = {Remap(c, 0, 100, 83, countingUp ? 323.f : 307.f), -184, marker.z};
    } else {
        BGFillBar->fillAmount = Remap(100 - c, 0, 100, 0.3f, 0.7f);
        BGFillBar->fillOrigin = 1;
        marker = {Remap(c, 0, 100, -635, countingUp ? -399.f : -407.f), -125, marker.z};
    }
}

WYR_NO_METHODS(ststisticTextsScript)

void ststisticTextsScript::update() {
    const auto Remap = &ExtensionMethods::Remap;
    float f = fillBar->fillAmount;
    // A fill from the right runs the other way, so the ranges are swapped. A fill of 0.58 from the
    // left and 0.42 from the right both put the labels near 173 and -127.
    if (fillBar->fillOrigin == 1) {
        rightText->localPosition.x = Remap(f, 0.25f, 0.75f, 222, 78);
        leftText->localPosition.x = Remap(f, 0.25f, 0.75f, -78, -222);
    } else {
        rightText->localPosition.x = Remap(f, 0.25f, 0.75f, 78, 222);
        leftText->localPosition.x = Remap(f, 0.25f, 0.75f, -222, -78);
    }
}
