/*
 * Takes a DragDrop let go on this area, swaps it for the landed look and records the answer last,
 * after the onLanded listeners.
 */
#include "questions/DropArea.h"

#include "platform/tween/tween.h"
#include "questions/DragDrop.h"

WYR_NO_METHODS(DropArea)

void DropArea::onDrop(wyr::PointerEventData& e) {
    wyr::log::info("Item Dropped in this area!!!");
    wyr::GameObject* dragged = e.pointerDrag;
    if (!dragged) return;
    auto* item = dragged->getComponent<DragDrop>();
    if (!item) return;
    // Once this is set, DragDrop::onEndDrag returns early instead of tweening the item home.
    item->dropped();
    dragged->setAnchoredPosition(gameObject().anchoredPosition());
    if (auto* group = dragged->getComponent<wyr::FadeGroup>()) group->alpha = 0;
    if (wyr::GameObject* landed = landedLook.get(); landed && !landed->activeSelf()) {
        landed->setActive(true);
        wyr::tweenScale(*landed, 1, 0.3f).from(0.f).ease(wyr::Ease::OutBack);
    }
    onLanded.invoke();
    item->DragDropSelector(areaSide);
}
