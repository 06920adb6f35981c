#include "questions/DragDrop.h"

#include "platform/tween/tween.h"
#include "questions/AnswerRecording.h"

WYR_NO_METHODS(DragDrop)

void DragDrop::wake() {
    rectArea_ = &gameObject();
    canvasGroup_ = gameObject().getComponent<wyr::FadeGroup>();
}

void DragDrop::start() {
    home_ = gameObject().anchoredPosition();
}

void DragDrop::showHeld(bool held) {
    if (wyr::GameObject* idle = idleChar.get()) idle->setActive(!held);
    if (wyr::GameObject* dragging = draggingChar.get()) dragging->setActive(held);
}

void DragDrop::onPointerDown(wyr::PointerEventData&) {
    wyr::log::info("Clicked!!!");
}

void DragDrop::onBeginDrag(wyr::PointerEventData&) {
    dropped_ = false;
    canvasGroup_->blocksRaycasts = false;
    showHeld(true);
}

void DragDrop::onDrag(wyr::PointerEventData& e) {
    // Pointer movement is in canvas units already, the units of the anchored position: the
    // element stays under the finger at any window size.
    rectArea_->setAnchoredPosition(rectArea_->anchoredPosition() + e.delta);
}

void DragDrop::onEndDrag(wyr::PointerEventData&) {
    // Once dropped it is gone from sight (alpha 0); it must not be caught again.
    if (dropped_) return;
    canvasGroup_->blocksRaycasts = true;
    showHeld(false);
    wyr::tweenAnchoredPosition(gameObject(), home_, 0.25f);
}

void DragDrop::DragDropSelector(SideType selectedSide) {
    recordAnswer(world(), "DragDrop", selectedSide);
}
