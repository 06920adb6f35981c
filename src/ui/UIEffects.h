/*
 * Declares components whose public fields hold both their settings and their working state.
 * Settings are read at start or on each beat, while most repeat times are computed from the effect
 * times and overwrite what was there. Changing an effect time later alters the following tweens
 * but not the beat already scheduled. The effect methods are public and can also be called
 * directly, outside the schedule.
 */
#pragma once
// UI effect components: bob, open/close, swing or spin, pulse, shake, steady spin, colour change.
//
// Scene wiring: each effect animates the object it sits on, except UIEffects, which animates
// `objToEffect` (required). changeColor needs a wyr::Image on its own object. Repeating effects run
// as repeating delayed calls by method name ("MoveUpDownEffect", "RotateEffect",
// "ScaleUpDownEffect", "ScaleUpDownStaticEffect", "ShakeEffect").
#include <vector>

#include "platform/engine/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

// Repeatly sets up a schedule with a start wait; OnlyOnce makes a single immediate call.
enum class EffectFrequencyType { Repeatly = 0, OnlyOnce = 1 };

// Adds no behaviour of its own; UIEffects, rotateUIScript and changeColor do not derive from it.
class UIEffect : public wyr::Component {};

class MoveUpDownUIEffect : public UIEffect {
    WYR_CLASS(MoveUpDownUIEffect)
  public:
    // Flips on each beat; while it is false the next move lowers y by 0.3, while true it raises
    // it.
    bool moveToDown = false;
    void MoveUpDownEffect();

  protected:
    void start() override;
};

class OpenCloseUIEffect : public UIEffect {
    WYR_CLASS(OpenCloseUIEffect)
  public:
    // The scale OpenEffect ends at; it is not taken from the object.
    float objectDefaultScale = 1;
    float effectTime = 0.3f;
    // Used for opening only.
    wyr::Ease easeType = wyr::kDefaultEase;
    void OpenEffect();
    void CloseEffect();

  protected:
    void onEnable() override;
};

class RotateUIEffect : public UIEffect {
    WYR_CLASS(RotateUIEffect)
  public:
    bool playEffectAtStart = true;
    // Chooses the spin in update() over the scheduled swing, which makes the swing settings below
    // idle.
    bool rotateEndlessly = false;
    float rotateValue = 25;
    float rotateEffectTime = 0.3f;
    float rotateStartWaitTime = 0;
    // Computed in start() as twice rotateEffectTime.
    float rotateRepeatTime = 0;
    // Direction of the next swing; false swings to the negative side.
    bool rotateToLeft = false;
    void RotateEffect();

  protected:
    void start() override;
    void update() override;
};

class ScaleUpDownUIEffect : public UIEffect {
    WYR_CLASS(ScaleUpDownUIEffect)
  public:
    bool playEffectAtStart = true;
    // Chooses pulses between the two stored ends instead of ones measured from the present scale.
    bool staticScaler = false;
    wyr::Ease easeType = wyr::kDefaultEase;
    EffectFrequencyType frequency = EffectFrequencyType::Repeatly;
    // Added to the resting scale, not multiplied: a rest of 2 peaks at 2.3.
    float scaleUpValue = 0.3f;
    float scaleEffectTime = 0.3f;
    float scaleStartWaitTime = 0;
    float scaleRepeatTime = 0;
    // Both static ends are filled in by start(), so ScaleUpDownStaticEffect must not be called
    // before it.
    float scaleUpStaticTarget = 0;
    float scaleUpStaticDefault = 0;
    void PlayScaleUpDownEffect(EffectFrequencyType frequencyType);
    void ScaleUpDownEffect();
    void ScaleUpDownStaticEffect();

  protected:
    void start() override;
};

class ShakeUIEffect : public UIEffect {
    WYR_CLASS(ShakeUIEffect)
  public:
    bool playEffectAtStart = true;
    // One kind is played per beat, with position ahead of rotation and rotation ahead of scale.
    bool shakePos = true, shakeRot = false, shakeScale = false;
    float shakeEffectTime = 0.3f;
    float shakeStartWaitTime = 0;
    float shakeRepeatTime = 0;
    void PlayShakeEffect();
    void ShakeEffect();

  protected:
    void start() override;
};

class UIEffects : public wyr::Component {
    WYR_CLASS(UIEffects)
  public:
    wyr::ObjectHandle objToEffect;
    // When true, start() begins the chosen effects and StartEffect does nothing.
    bool startAtStart = false;
    bool scaleUpDown = false, rotate = false, shake = false;
    float scaleUpValue = 0.3f, scaleEffectTime = 0.3f, scaleStartWaitTime = 0;
    float rotateValue = 25, rotateEffectTime = 0.3f, rotateStartWaitTime = 0;
    float strength = 90;
    float shakeStartWaitTime = 0;
    float shakeRepeatTime = 0;  // configured; 0 shakes once
    // Recomputed each time the chosen effects are started.
    float scaleRepeatTime = 0, rotateRepeatTime = 0;
    bool rotateToLeft = false;
    void StartEffect();
    void StopEffect();
    void ScaleUpDownEffect();
    void RotateEffect();
    void ShakeEffect();

  protected:
    void start() override;

  private:
    // Shared by start() and StartEffect; it skips an effect whose schedule is already running.
    void startChosenEffects();
};

class rotateUIScript : public wyr::Component {
    WYR_CLASS(rotateUIScript)
  public:
    // Degrees per second; a negative value turns the other way.
    float speed = 1;

  protected:
    void update() override;
};

class changeColor : public wyr::Component {
    WYR_CLASS(changeColor)
  public:
    // changeSpriteColor picks from this list by zero-based index.
    std::vector<wyr::Color> colors;
    void changeSpriteColor(int indexColor);
};
