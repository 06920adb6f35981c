/*
 * Turns pointer events on circles into two handles held by the manager, startCircle and endCircle.
 * A press on a start circle fills the first, entering an unmatched end circle fills the second,
 * and the release has the manager judge them when both are set. The handles are shared by the
 * circles, so a press must come before an enter for the end to count.
 */
#include "minigames/matching/MatchCircle.h"

#include "minigames/matching/DrawMatchLine.h"
#include "minigames/matching/MGMatchManager.h"
#include "platform/tween/tween.h"

WYR_METHODS(MatchCircle, WYR_M(CircleClickDown), WYR_M(CircleClickUp), WYR_M(CirclePointerEntered),
            WYR_M(CirclePointerExited), WYR_M(ResetScale))

namespace {

constexpr float kGrowBy = 0.2f;
constexpr float kScaleTime = 0.1f;

void setDrawable(wyr::World& w, bool on) {
    if (auto* line = w.findObjectOfType<DrawMatchLine>()) line->drawable = on;
}

}  // namespace

void MatchCircle::start() {
    defaultScale = gameObject().localScale.x;
}

void MatchCircle::Grow() {
    // The growth is added, not multiplied: a default of 1 goes to 1.2, a default of 0.5 to 0.7.
    wyr::tweenScale(gameObject(), defaultScale + kGrowBy, kScaleTime);
}

void MatchCircle::ResetScale() {
    wyr::tweenScale(gameObject(), defaultScale, kScaleTime);
}

void MatchCircle::CircleClickDown() {
    MGMatchManager* manager = MGMatchManager::Instance();
    manager->tutorial->setActive(false);
    manager->minigameStarted = true;
    if (circleSide == CircleSideType::Start) {
        Grow();
        manager->startCircle = gameObject().handle();
        setDrawable(world(), true);
    } else {
        setDrawable(world(), false);
    }
}

void MatchCircle::CirclePointerEntered() {
    if (circleSide != CircleSideType::End || matched) return;
    MGMatchManager* manager = MGMatchManager::Instance();
    // Without a pressed start circle, a pointer passing over an end circle chooses nothing.
    if (!manager->startCircle) return;
    Grow();
    manager->endCircle = gameObject().handle();
}

void MatchCircle::CirclePointerExited() {
    // A matched end circle stays in endCircle when the finger leaves it.
    if (circleSide != CircleSideType::End || matched) return;
    ResetScale();
    MGMatchManager::Instance()->endCircle = {};
}

void MatchCircle::CircleClickUp() {
    ResetScale();
    MGMatchManager* manager = MGMatchManager::Instance();
    if (manager->startCircle && manager->endCircle) manager->CheckMatchState();
    // Read after the judgement, because the controller writes matched. An unmatched release clears
    // both handles; a matched one leaves them for onDisable to drop.
    if (!matched) {
        manager->startCircle = {};
        manager->endCircle = {};
    }
    ResetScale();
}

wyr::Sequence MatchCircle::ChangeCircleColor(std::string sprite, wyr::Color textColor) {
    // Carried by value: the circle may be gone when the wait ends.
    wyr::Ref<wyr::Image> image = circleImage;
    wyr::Ref<wyr::Text> label = circleText;
    if (wyr::Image* i = image.get()) i->sprite = sprite;
    if (wyr::Text* t = label.get()) t->color = textColor;
    wyr::WaitSeconds flash{0.5};
    co_await flash;
    MGMatchManager* manager = MGMatchManager::registered();
    // The default sprite comes from the manager, so without one the picture keeps the flash
    // sprite, while the text still returns to black.
    if (wyr::Image* i = image.get(); i && manager) i->sprite = manager->defaultCircleSprite;
    if (wyr::Text* t = label.get()) t->color = wyr::Color{0, 0, 0, 1};
}

void MatchCircle::onDisable() {
    // The references to a matched pair drop when it disappears, but only if they still name this
    // circle: the next pair may already be held by then. registered(): a scene being unloaded
    // must not make a new controller.
    MGMatchManager* manager = MGMatchManager::registered();
    if (!manager) return;
    // A reference to the manager's own field, so that clearing it below reaches the manager.
    wyr::ObjectHandle& chosen =
        circleSide == CircleSideType::Start ? manager->startCircle : manager->endCircle;
    if (chosen == gameObject().handle()) chosen = {};
}
