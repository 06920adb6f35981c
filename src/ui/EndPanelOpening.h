#pragma once
// The opening the level-end panel and the mini-game end panel share: the panel comes up over the
// scene, its three buttons pop in one after another, and the confetti goes once the last is in.
#include <vector>

#include "platform/engine/world.h"

namespace end_panels {

// Shows the panel's content (the first child of its object) and raises the Canvas on the
// object's parent to drawing order 6, over the rest of the scene.
void showOverScene(wyr::GameObject& panel);

// After 1 s `first` pops in (active, scaled up from 0 in 0.25 s), 2 s later `second`, 1 s later
// `third`; 0.1 s after that the konfeti are switched off. A missing button ends the opening.
wyr::Sequence popInButtons(wyr::ObjectHandle first, wyr::ObjectHandle second,
                           wyr::ObjectHandle third, std::vector<wyr::ObjectHandle> konfeti);

}  // namespace end_panels
