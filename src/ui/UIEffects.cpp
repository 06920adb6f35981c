/*
 * Animates UI elements by starting short tweens from methods that the engine calls by name on a
 * repeating schedule. In most components start() sets the repeat time to twice the effect time, so
 * a there-and-back move ends as the next beat begins, and hands a method name to invokeRepeating.
 * Each beat then reads the element's present state and calls swing, pulse or a tween directly.
 * Direction flags live in the component and flip on each beat. The two steady spins use no
 * schedule and add to the angle in update().
 */
#include "ui/UIEffects.h"

#include <string>

#include "platform/ui/ui_tweens.h"

namespace {

// Swing `o` by `value` degrees and back, each half `time` seconds; flips the direction state.
// The first swing goes to the negative side.
void swing(wyr::GameObject& o, bool& toLeft, float value, float time) {
    // With the angle at 0 and a value of 25, the first call aims at -25 and the next at +25.
    const float angle = o.localEulerAngles.z;
    const float aim = toLeft ? angle + value : angle - value;
    toLeft = !toLeft;
    wyr::tweenLocalRotation(o, {0, 0, aim}, time);
    // The delay equals the length of the first half, so the return starts when the outward swing
    // ends.
    wyr::tweenLocalRotation(o, {0, 0, 0}, time).delay(time);
}

// Pulse `o` from `rest` to `peak` and back, each half `time` seconds.
void pulse(wyr::GameObject& o, float rest, float peak, float time, wyr::Ease ease) {
    // The given ease shapes only the way to the peak; the return sets none.
    wyr::tweenScale(o, peak, time).ease(ease);
    wyr::tweenScale(o, rest, time).delay(time);
}

}  // namespace

// ---- MoveUpDownUIEffect ----

WYR_METHODS(MoveUpDownUIEffect, WYR_M(MoveUpDownEffect))

void MoveUpDownUIEffect::start() {
    invokeRepeating("MoveUpDownEffect", 0, 2);
}

void MoveUpDownUIEffect::MoveUpDownEffect() {
    // From y = 2 the first beat goes to 1.7 and back, the next to 2.3 and back. The move takes 0.6
    // s of the 2 s beat, so y is read while the element rests.
    const float offset = moveToDown ? 0.3f : -0.3f;
    moveToDown = !moveToDown;
    const float y = gameObject().position().y;
    wyr::tweenPositionY(gameObject(), y + offset, 0.3f);
    wyr::tweenPositionY(gameObject(), y, 0.3f).delay(0.3f);
}

// ---- OpenCloseUIEffect ----

WYR_METHODS(OpenCloseUIEffect, WYR_M(OpenEffect), WYR_M(CloseEffect))

void OpenCloseUIEffect::onEnable() {
    // Runs on each enabling, so an element that CloseEffect shrank grows again when it is next
    // enabled.
    OpenEffect();
}

void OpenCloseUIEffect::OpenEffect() {
    // Grows from whatever scale the object has now; an object already at objectDefaultScale shows
    // no change.
    wyr::tweenScale(gameObject(), objectDefaultScale, effectTime).ease(easeType);
}

void OpenCloseUIEffect::CloseEffect() {
    // Only the scale goes to 0; the object is not deactivated here.
    wyr::tweenScale(gameObject(), 0.f, effectTime);
}

// ---- RotateUIEffect ----

WYR_METHODS(RotateUIEffect, WYR_M(RotateEffect))

void RotateUIEffect::start() {
    // An endless spin needs no schedule, so playEffectAtStart has no say in it.
    if (rotateEndlessly) return;
    rotateRepeatTime = 2 * rotateEffectTime;
    if (playEffectAtStart) invokeRepeating("RotateEffect", rotateStartWaitTime, rotateRepeatTime);
}

void RotateUIEffect::update() {
    // The endless spin has its own fixed speed; rotateValue is for the swing only.
    if (rotateEndlessly)
        gameObject().localEulerAngles.z += static_cast<float>(world().deltaTime()) * 5.f;
}

void RotateUIEffect::RotateEffect() {
    swing(gameObject(), rotateToLeft, rotateValue, rotateEffectTime);
}

// ---- ScaleUpDownUIEffect ----

WYR_METHODS(ScaleUpDownUIEffect, WYR_M(ScaleUpDownEffect), WYR_M(ScaleUpDownStaticEffect))

void ScaleUpDownUIEffect::start() {
    // Overwrites any configured repeat time: an effect time of 0.3 gives a beat of 0.6 s.
    scaleRepeatTime = 2 * scaleEffectTime;
    // The resting scale must be read before the first pulse; a scale of 1 with scaleUpValue 0.3
    // gives the fixed ends 1 and 1.3.
    scaleUpStaticDefault = gameObject().localScale.x;
    scaleUpStaticTarget = scaleUpStaticDefault + scaleUpValue;
    if (playEffectAtStart) PlayScaleUpDownEffect(frequency);
}

void ScaleUpDownUIEffect::PlayScaleUpDownEffect(EffectFrequencyType frequencyType) {
    // Methods are found by these strings, so renaming one means changing its string too.
    const char* method = staticScaler ? "ScaleUpDownStaticEffect" : "ScaleUpDownEffect";
    switch (frequencyType) {
        case EffectFrequencyType::Repeatly:
            invokeRepeating(method, scaleStartWaitTime, scaleRepeatTime);
            break;
        case EffectFrequencyType::OnlyOnce:
            // Plays at once; scaleStartWaitTime counts only for the repeating case.
            callMethod(method);
            break;
    }
}

void ScaleUpDownUIEffect::ScaleUpDownEffect() {
    // The rest scale is read afresh on each call: one made in mid-pulse at 1.2 would take 1.2 as
    // rest and 1.5 as peak.
    const float rest = gameObject().localScale.x;
    pulse(gameObject(), rest, rest + scaleUpValue, scaleEffectTime, easeType);
}

void ScaleUpDownUIEffect::ScaleUpDownStaticEffect() {
    // Fixed ends, so pulses that overlap do not make the element drift.
    pulse(gameObject(), scaleUpStaticDefault, scaleUpStaticTarget, scaleEffectTime, easeType);
}

// ---- ShakeUIEffect ----

WYR_METHODS(ShakeUIEffect, WYR_M(PlayShakeEffect), WYR_M(ShakeEffect))

void ShakeUIEffect::start() {
    shakeRepeatTime = 2 * shakeEffectTime;
    if (playEffectAtStart) PlayShakeEffect();
}

void ShakeUIEffect::PlayShakeEffect() {
    invokeRepeating("ShakeEffect", shakeStartWaitTime, shakeRepeatTime);
}

void ShakeUIEffect::ShakeEffect() {
    wyr::ShakeKind kind;
    // The first flag that is set wins, and shakePos starts as true, so a rotation or scale shake
    // needs shakePos turned off.
    if (shakePos)
        kind = wyr::ShakeKind::Position;
    else if (shakeRot)
        kind = wyr::ShakeKind::Rotation;
    else if (shakeScale)
        kind = wyr::ShakeKind::Scale;
    else
        return;
    wyr::tweenShake(gameObject(), kind, shakeEffectTime, 5, 10, 0, false);
}

// ---- UIEffects ----

WYR_METHODS(UIEffects, WYR_M(StartEffect), WYR_M(StopEffect), WYR_M(ScaleUpDownEffect),
            WYR_M(RotateEffect), WYR_M(ShakeEffect))

void UIEffects::start() {
    scaleRepeatTime = 2 * scaleEffectTime;
    rotateRepeatTime = 2 * rotateEffectTime;
    if (startAtStart) startChosenEffects();
}

void UIEffects::StartEffect() {
    // Without this return, a call made before start would begin the effects ahead of their
    // configured moment.
    if (startAtStart) return;  // already started with the component
    startChosenEffects();
}

void UIEffects::startChosenEffects() {
    // Also right when StartEffect comes before this component's start.
    scaleRepeatTime = 2 * scaleEffectTime;
    rotateRepeatTime = 2 * rotateEffectTime;
    // A second start while running would double the beat; keep one schedule per effect.
    if (scaleUpDown && !isInvoking("ScaleUpDownEffect"))
        invokeRepeating("ScaleUpDownEffect", scaleStartWaitTime, scaleRepeatTime);
    // Checked for each effect on its own, so a later call can add an effect switched on since then
    // without touching those that run.
    if (rotate && !isInvoking("RotateEffect"))
        invokeRepeating("RotateEffect", rotateStartWaitTime, rotateRepeatTime);
    if (shake && !isInvoking("ShakeEffect")) {
        if (shakeRepeatTime <= 0)
            wyr::log::warning("UIEffects on " + gameObject().name() +
                              ": shakeRepeatTime is not above 0, shaking once");
        invokeRepeating("ShakeEffect", shakeStartWaitTime, shakeRepeatTime);
    }
}

void UIEffects::StopEffect() {
    // Ends the schedules only; a tween already begun is not stopped here.
    cancelInvoke("ScaleUpDownEffect");
    cancelInvoke("RotateEffect");
    cancelInvoke("ShakeEffect");
}

void UIEffects::ScaleUpDownEffect() {
    wyr::GameObject& o = *objToEffect;
    const float rest = o.localScale.x;
    pulse(o, rest, rest + scaleUpValue, scaleEffectTime, wyr::kDefaultEase);
}

void UIEffects::RotateEffect() {
    swing(*objToEffect, rotateToLeft, rotateValue, rotateEffectTime);
}

void UIEffects::ShakeEffect() {
    // Passes 10 where ShakeUIEffect passes its effect time, so a shakeRepeatTime below 10 begins a
    // new shake before the last has run its length.
    wyr::tweenShake(*objToEffect, wyr::ShakeKind::Rotation, 10, strength, 10, 90, true);
}

// ---- rotateUIScript ----

WYR_NO_METHODS(rotateUIScript)

void rotateUIScript::update() {
    // Scaling by the frame time keeps the speed in degrees per second at any frame rate.
    gameObject().localEulerAngles.z += speed * static_cast<float>(world().deltaTime());
}

// ---- changeColor ----

WYR_NO_METHODS(changeColor)

void changeColor::changeSpriteColor(int indexColor) {
    // The size is cast to int so that both sides are signed; with three colours, -1 and 3 are
    // turned away.
    if (indexColor < 0 || indexColor >= static_cast<int>(colors.size())) {
        wyr::log::warning("changeColor on " + gameObject().name() + ": no colour " +
                          std::to_string(indexColor));
        return;
    }
    // Looked up after the index check, so a bad index only warns, while a missing Image throws.
    auto* img = gameObject().getComponent<wyr::Image>();
    if (!img) throw wyr::MissingReference("changeColor needs an Image");
    wyr::tweenColor(*img, colors[static_cast<size_t>(indexColor)], 0.2f);
}
