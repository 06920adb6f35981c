/*
 * Turns the distance between this target and its watched characters into snap, shadow and drop
 * events, and records the answer of a drop. Each frame, update runs one of two checks per
 * character. Both checks keep isSnapping and isShadow, which belong to the target and are shared
 * by its characters; the any-side check also marks the character as snapped. DragDropNew reads
 * those marks on release and calls OnDropLeft or OnDropRight.
 */
#include "questions/DropTarget.h"

#include "platform/ui/ui_tweens.h"
#include "questions/AnswerRecording.h"
#include "questions/QuestionManager.h"

WYR_METHODS(DropTarget, WYR_M(OnCharSnapEnterLeft), WYR_M(OnCharSnapExitLeft),
            WYR_M(OnCharSnapEnterRight), WYR_M(OnCharSnapExitRight), WYR_M(makeShadow),
            WYR_M(unMakeShadow), WYR_M(makeSnapEffect), WYR_M(unMakeSnapEffect), WYR_M(makeOutline),
            WYR_M(unMakeOutline))

namespace {

bool isLeft(SideType s) {
    return s == SideType::Left;
}

}  // namespace

void DropTarget::start() {
    distance.assign(effectorDragDrops.size(), 0.f);
}

void DropTarget::update() {
    // The character list may change size after start; the checks write distance[i], so the two
    // must match.
    if (distance.size() != effectorDragDrops.size()) distance.resize(effectorDragDrops.size());
    for (size_t i = 0; i < effectorDragDrops.size(); ++i) {
        DragDropNew& c = *effectorDragDrops[i];
        if (onlySideCanDrop)
            checkOwnSideOnly(c, i);
        else
            checkAnySide(c, i);
    }
}

void DropTarget::checkOwnSideOnly(DragDropNew& c, size_t i) {
    // Characters of the other side are skipped, and their distance entry is left as it was.
    if (c.areaSide != areaSide) return;
    const float d = wyr::length(gameObject().position() - c.gameObject().position());
    distance[i] = d;
    if (c.isDragging && d < distanceToSnap && !isSnapping && !c.isSnapped) {
        snapEnter(areaSide);
        isSnapping = true;
    } else if (isSnapping && d > distanceToSnap) {
        // There is no isDragging test on this branch, so a released figure that is tweened home
        // ends the snap as it leaves the range.
        snapExit(areaSide);
        isSnapping = false;
    }
    const bool snapped = isSnapping;
    if (c.isDragging && !snapped && !isShadow) {
        (isLeft(areaSide) ? onCharDraggedStartLeft : onCharDraggedStartRight).invoke();
        isShadow = true;
    } else if (!c.isDragging && isShadow && !snapped) {
        (isLeft(areaSide) ? onCharDraggedEndLeft : onCharDraggedEndRight).invoke();
        isShadow = false;
    }
}

// Events follow the character's side here, not the target's. A target holds one character at a
// time, and a character already snapped cannot be snapped again.
void DropTarget::checkAnySide(DragDropNew& c, size_t i) {
    const float d = wyr::length(gameObject().position() - c.gameObject().position());
    distance[i] = d;
    if (c.isDragging && d < distanceToSnap && !isSnapping && !c.isSnapped) {
        snapEnter(c.areaSide);
        c.isSnapped = true;
        isSnapping = true;
    } else if (isSnapping && d > distanceToSnap && c.isSnapped && c.isDragging) {
        // Requires the snapped character itself, still dragged: another one standing 40 units away
        // must not end the snap, and a released one keeps it.
        snapExit(c.areaSide);
        c.isSnapped = false;
        isSnapping = false;
    }
    const bool snapped = isSnapping;
    // isShadow stays true through a snap, so leaving the range does not raise the start event
    // again.
    if (c.isDragging && !snapped && !isShadow) {
        (isLeft(c.areaSide) ? onCharDraggedStartLeft : onCharDraggedStartRight).invoke();
        isShadow = true;
    } else if (!c.isDragging && isShadow && !snapped && !isAnythingDragging) {
        // Any idle character in the list can reach this branch, whichever side was dragged, so
        // both end events are raised. Without the isAnythingDragging test, an idle one would end
        // the shadow in the middle of another's drag.
        onCharDraggedEndRight.invoke();
        onCharDraggedEndLeft.invoke();
        isShadow = false;
    }
}

void DropTarget::snapEnter(SideType side) {
    if (isLeft(side))
        OnCharSnapEnterLeft();
    else
        OnCharSnapEnterRight();
}

void DropTarget::snapExit(SideType side) {
    if (isLeft(side))
        OnCharSnapExitLeft();
    else
        OnCharSnapExitRight();
}

void DropTarget::highlight(bool leftHandler, bool on) {
    if (!QuestionManager::Instance()->dragDropOptions) return;
    // With singleDroppebale the handler's side is ignored: a target whose areaSide is Right lights
    // "rightCloud" even from the left handlers.
    const bool left = singleDroppebale ? isLeft(areaSide) : leftHandler;
    const char* tag = left ? "leftCloud" : "rightCloud";
    std::vector<wyr::GameObject*> tagged = world().findObjectsWithTag(tag);
    if (tagged.empty()) throw wyr::MissingReference(std::string("object tagged ") + tag);
    auto* image = tagged.front()->getComponent<wyr::Image>();
    if (!image) throw wyr::MissingReference(std::string("Image on the object tagged ") + tag);
    image->setEnabled(on);
}

void DropTarget::OnCharSnapEnterLeft() {
    // The event goes first, so its listeners are called before highlight can throw over a missing
    // object.
    onCharSnapEnterLeft.invoke();
    highlight(true, true);
}

void DropTarget::OnCharSnapExitLeft() {
    onCharSnapExitLeft.invoke();
    highlight(true, false);
}

void DropTarget::OnCharSnapEnterRight() {
    onCharSnapEnterRight.invoke();
    highlight(false, true);
}

void DropTarget::OnCharSnapExitRight() {
    onCharSnapExitRight.invoke();
    highlight(false, false);
}

void DropTarget::OnDropLeft(SideType sideType) {
    onDropLeft.invoke();
    // A Left character dropped on a singleDroppebale target of the Right side raises onDropLeft
    // but records Right.
    DragDropSelector(singleDroppebale ? areaSide : sideType);
}

void DropTarget::OnDropRight(SideType sideType) {
    onDropRight.invoke();
    wyr::log::info("OnDropRight");
    DragDropSelector(singleDroppebale ? areaSide : sideType);
}

void DropTarget::DragDropSelector(SideType selectedSide) {
    recordAnswer(world(), "DropTarget", selectedSide);
}

wyr::SpriteRenderer& DropTarget::sprite() {
    auto* s = gameObject().getComponent<wyr::SpriteRenderer>();
    if (!s) throw wyr::MissingReference("SpriteRenderer on the DropTarget");
    return *s;
}

// Only r, g and b of the colour are used; its alpha is ignored in favour of the separate argument.
void DropTarget::spriteEffect(float alpha, wyr::Color colour) {
    wyr::SpriteRenderer& s = sprite();
    wyr::tweenAlpha(s, alpha, 0.25f);
    // The colour changes at once while the alpha tween runs.
    s.color.r = colour.r;
    s.color.g = colour.g;
    s.color.b = colour.b;
}

void DropTarget::makeShadow() {
    spriteEffect(0.66f, {0, 0, 0, 1});
}

void DropTarget::unMakeShadow() {
    spriteEffect(0, {0, 0, 0, 1});
}

void DropTarget::makeSnapEffect() {
    spriteEffect(1, {1, 1, 1, 1});
}

void DropTarget::unMakeSnapEffect() {
    // The same values as makeShadow, so ending a snap returns to the shadow look rather than
    // hiding the sprite.
    spriteEffect(0.66f, {0, 0, 0, 1});
}

void DropTarget::makeOutline() {
    sprite().material.setFloat("_OutlineEnabled", 1);
}

void DropTarget::unMakeOutline() {
    sprite().material.setFloat("_OutlineEnabled", 0);
}
