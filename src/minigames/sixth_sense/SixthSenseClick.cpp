/*
 * Stores the pressed circle as the game's one pick, replacing an earlier one, and plays a pulse
 * that grows the circle and shrinks it back after a second.
 */
#include "minigames/sixth_sense/SixthSenseClick.h"

#include "minigames/sixth_sense/SixthSense.h"
#include "platform/tween/tween.h"

WYR_METHODS(SixthSenseClick, WYR_M(Click), WYR_M(DoScale))

void SixthSenseClick::Click() {
    wyr::Ref<SixthSense> game(world().findObjectOfType<SixthSense>());
    game->sixthSenseClick = this;
    startSequence("DoScale");
}

wyr::Sequence SixthSenseClick::DoScale() {
    wyr::tweenScale(gameObject(), 1.2f, 0.5f);
    wyr::WaitSeconds held{1};
    co_await held;
    wyr::tweenScale(gameObject(), 1.f, 0.5f);
}
