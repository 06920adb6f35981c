#pragma once
// Decorative effects of the question scenes: vignette following the slider, dots, the ball.
//
// Scene wiring:
//  - vignetteEffectScript: `profile` is the scene's wyr::ScreenEffects (left empty, the scene's one
//    is found). In the slider scene it follows the slider of the scene's WYRSlider (the wyr::Slider
//    on the WYRSlider's object, range 0..10).
//  - dotLikeEffect: `dotImages` holds six images with a fill method (d0..d5); needs the scene's
//    WYRSlider as above.
//  - topcikDeneme: on the ball, which carries a wyr::Image; `targetFirst` (with an Image, hidden
//    when the ball leaves it) and `secondTarget` are required.
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class vignetteEffectScript : public wyr::Component {
    WYR_CLASS(vignetteEffectScript)
  public:
    wyr::Ref<wyr::ScreenEffects> profile;
    wyr::VignetteSetting* vignette = nullptr;  // inside `profile`; used only while it lives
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

  private:
    void setIntensity(float v);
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
