#include "ui/DecorativeEffects.h"

// Placeholder bodies until this room is built.

WYR_METHODS(vignetteEffectScript, WYR_M(vignetteEffectYap), WYR_M(vignetteFinishEffect), WYR_M(phaseOne))
void vignetteEffectScript::vignetteEffectYap() {}
void vignetteEffectScript::vignetteFinishEffect() {}
wyr::Sequence vignetteEffectScript::phaseOne() { co_return; }
void vignetteEffectScript::start() {}
void vignetteEffectScript::update() {}

WYR_NO_METHODS(dotLikeEffect)
void dotLikeEffect::start() {}
void dotLikeEffect::update() {}

WYR_METHODS(topcikDeneme, WYR_M(makeAnim))
void topcikDeneme::makeAnim() {}
void topcikDeneme::update() {}
