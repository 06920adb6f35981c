/*
 * Switches an end panel's content on above the scene and brings its buttons in from a timed
 * coroutine; neither function calls the other, so the caller runs both.
 */
#include "ui/EndPanelOpening.h"

#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace end_panels {

namespace {

void popIn(wyr::GameObject& o) {
    o.setActive(true);
    wyr::tweenScale(o, 1, 0.25f).from(wyr::Vec3{0, 0, 0});
}

}  // namespace

void showOverScene(wyr::GameObject& panel) {
    panel.child(0)->setActive(true);
    if (wyr::GameObject* p = panel.parent())
        if (auto* canvas = p->getComponent<wyr::Canvas>()) canvas->sortingOrder = 6;
}

// The handles are taken by value: the sequence keeps what it was started with.
wyr::Sequence popInButtons(wyr::ObjectHandle first, wyr::ObjectHandle second,
                           wyr::ObjectHandle third, std::vector<wyr::ObjectHandle> konfeti) {
    // The waits add up: the buttons start at 1, 3 and 4 s, and the confetti goes at 4.1 s, while
    // the third is still growing.
    wyr::WaitSeconds firstWait{1};
    co_await firstWait;
    popIn(*first);
    wyr::WaitSeconds secondWait{2};
    co_await secondWait;
    popIn(*second);
    wyr::WaitSeconds thirdWait{1};
    co_await thirdWait;
    popIn(*third);
    wyr::WaitSeconds last{0.1};
    co_await last;
    for (wyr::ObjectHandle& k : konfeti)
        if (wyr::GameObject* o = k.get()) o->setActive(false);
}

}  // namespace end_panels
