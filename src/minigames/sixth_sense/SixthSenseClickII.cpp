/*
 * Makes a pressed card the game's one pick, marks it and plays a pulse. The pick is held by
 * SixthSenseII, and each card compares itself with it.
 */
#include "minigames/sixth_sense/SixthSenseClickII.h"

#include "minigames/sixth_sense/SixthSenseII.h"
#include "platform/tween/tween.h"

WYR_METHODS(SixthSenseClickII, WYR_M(Click), WYR_M(Selected), WYR_M(DoScale))

bool SixthSenseClickII::isPick() const {
    wyr::Ref<SixthSenseII> game(world().findObjectOfType<SixthSenseII>());
    return game->sixthSenseClickII.get() == this;
}

void SixthSenseClickII::Click() {
    wyr::Ref<SixthSenseII> game(world().findObjectOfType<SixthSenseII>());
    game->sixthSenseClickII = this;
    // The pick must be stored first, because Selected shows the marker only on the card the game
    // already holds.
    Selected();
    startSequence("DoScale");
}

void SixthSenseClickII::Selected() {
    if (isPick()) gameObject().child(1)->setActive(true);
}

void SixthSenseClickII::update() {
    // Only the last pick keeps its marker.
    if (!isPick()) gameObject().child(1)->setActive(false);
}

wyr::Sequence SixthSenseClickII::DoScale() {
    wyr::tweenScale(gameObject(), 1.f, 0.5f);
    wyr::WaitSeconds held{1};
    co_await held;
    wyr::tweenScale(gameObject(), 0.7f, 0.5f);
}
