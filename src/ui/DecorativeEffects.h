#pragma once
// Decorative effects of the question scenes: vignette following the slider, dots, the ball.
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class vignetteEffectScript : public wyr::Component {
    WYR_CLASS(vignetteEffectScript)
public:
    wyr::Ref<wyr::ScreenEffects> profile;
    wyr::VignetteSetting* vignette = nullptr;  // inside `profile`; valid while it lives
    float MinIntensity = 0.53f;
    float MaxIntensity = 0.65f;
    wyr::Ref<wyr::Slider> mainSlider;
    bool isFinish = false;
    int mecType = 0;

    void vignetteEffectYap();
    void vignetteFinishEffect();
    wyr::Sequence phaseOne();

protected:
    void start() override;
    void update() override;
};

class dotLikeEffect : public wyr::Component {
    WYR_CLASS(dotLikeEffect)
public:
    float fill = 0;
    std::vector<wyr::Ref<wyr::Image>> dotImages;
    wyr::Ref<wyr::Slider> slider;

protected:
    void start() override;
    void update() override;
};

class topcikDeneme : public wyr::Component {
    WYR_CLASS(topcikDeneme)
public:
    wyr::ObjectHandle targetFirst;
    wyr::ObjectHandle secondTarget;
    bool isFollowing = true;
    void makeAnim();

protected:
    void update() override;
};

class followLine : public wyr::Component {
    WYR_CLASS_NO_METHODS(followLine)
};
