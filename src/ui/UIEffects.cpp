#include "ui/UIEffects.h"

// Placeholder bodies until this room is built.

WYR_METHODS(MoveUpDownUIEffect, WYR_M(MoveUpDownEffect))
void MoveUpDownUIEffect::MoveUpDownEffect() {}
void MoveUpDownUIEffect::start() {}

WYR_METHODS(OpenCloseUIEffect, WYR_M(OpenEffect), WYR_M(CloseEffect))
void OpenCloseUIEffect::OpenEffect() {}
void OpenCloseUIEffect::CloseEffect() {}
void OpenCloseUIEffect::onEnable() {}

WYR_METHODS(RotateUIEffect, WYR_M(RotateEffect))
void RotateUIEffect::RotateEffect() {}
void RotateUIEffect::start() {}
void RotateUIEffect::update() {}

WYR_METHODS(ScaleUpDownUIEffect, WYR_M(ScaleUpDownEffect), WYR_M(ScaleUpDownStaticEffect))
void ScaleUpDownUIEffect::PlayScaleUpDownEffect(EffectFrequencyType) {}
void ScaleUpDownUIEffect::ScaleUpDownEffect() {}
void ScaleUpDownUIEffect::ScaleUpDownStaticEffect() {}
void ScaleUpDownUIEffect::start() {}

WYR_METHODS(ShakeUIEffect, WYR_M(PlayShakeEffect), WYR_M(ShakeEffect))
void ShakeUIEffect::PlayShakeEffect() {}
void ShakeUIEffect::ShakeEffect() {}
void ShakeUIEffect::start() {}

WYR_METHODS(UIEffects, WYR_M(StartEffect), WYR_M(StopEffect), WYR_M(ScaleUpDownEffect),
            WYR_M(RotateEffect), WYR_M(ShakeEffect))
void UIEffects::StartEffect() {}
void UIEffects::StopEffect() {}
void UIEffects::ScaleUpDownEffect() {}
void UIEffects::RotateEffect() {}
void UIEffects::ShakeEffect() {}
void UIEffects::start() {}

WYR_NO_METHODS(rotateUIScript)
void rotateUIScript::update() {}

WYR_NO_METHODS(changeColor)
void changeColor::changeSpriteColor(int) {}
