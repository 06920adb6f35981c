/*
 * Builds the tweens that animate UI components in place. Each one pairs a getter and a setter over
 * the live component with an end value. Colours go to the world's TweenEngine as one four-part
 * spec, while the single-number tweens go through tweenFloat.
 */
#include "platform/ui/ui_tweens.h"

namespace wyr {
namespace {

// The component lives as long as its object, and the tween dies with the object, so the
// reference is checked through a Ref before each use.
template <class T>
TweenBuilder colorTween(T& target, Color c, float duration) {
    Ref<T> ref(&target);
    TweenSpec s;
    s.target = target.gameObject().handle();
    // The count must match the r, g, b, a order shared by the getter, the setter and the end
    // value.
    s.components = 4;
    s.get = [ref] {
        Color k = ref->color;
        return TweenValue{k.r, k.g, k.b, k.a};
    };
    s.set = [ref](const TweenValue& v) { ref->color = {v[0], v[1], v[2], v[3]}; };
    s.end = {c.r, c.g, c.b, c.a};
    return target.world().template system<TweenEngine>().add(std::move(s), duration);
}

template <class T>
TweenBuilder alphaTween(T& target, float a, float duration) {
    // Only the alpha channel is written, so red, green and blue keep whatever else sets them.
    Ref<T> ref(&target);
    return tweenFloat(
        target.gameObject(), [ref] { return ref->color.a; }, [ref](float v) { ref->color.a = v; },
        a, duration);
}

}  // namespace

TweenBuilder tweenColor(Image& img, Color c, float d) {
    return colorTween(img, c, d);
}
TweenBuilder tweenAlpha(Image& img, float a, float d) {
    return alphaTween(img, a, d);
}
TweenBuilder tweenColor(Text& t, Color c, float d) {
    return colorTween(t, c, d);
}
TweenBuilder tweenAlpha(Text& t, float a, float d) {
    return alphaTween(t, a, d);
}

TweenBuilder tweenFill(Image& img, float amount, float d) {
    Ref<Image> ref(&img);
    return tweenFloat(
        img.gameObject(), [ref] { return ref->fillAmount; },
        [ref](float v) { ref->fillAmount = v; }, amount, d);
}

// Writing through setValue keeps the clamp: on a 0..1 slider, a tween to 1.5 rests at 1.
TweenBuilder tweenValue(Slider& s, float value, float d) {
    Ref<Slider> ref(&s);
    return tweenFloat(
        s.gameObject(), [ref] { return ref->value(); }, [ref](float v) { ref->setValue(v); }, value,
        d);
}

// Leaves the group's blocksRaycasts and interactable flags alone, even at alpha 0.
TweenBuilder tweenAlpha(FadeGroup& g, float a, float d) {
    Ref<FadeGroup> ref(&g);
    return tweenFloat(
        g.gameObject(), [ref] { return ref->alpha; }, [ref](float v) { ref->alpha = v; }, a, d);
}

}  // namespace wyr
