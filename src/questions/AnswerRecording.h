#pragma once
// The answer-recording steps every answering control shares (the answer slider and both pairs of
// drag components), in the game's order: the question controller's answered state, the
// vignette's finishing effect, the statistics store (which starts the statistics display and so
// the coins), then the saved progress (a level is 3 questions: a stored number that is a multiple
// of 3 completes the level before the number advances).
//
// A question takes one answer. A second call in the same question scene (the same figure dropped
// again, a release over several snapping targets, a slider run that outlived the first answer)
// records nothing, pays nothing and advances nothing; it is one warning line.
#include <functional>
#include <string_view>

#include "core/SideType.h"
#include "platform/engine/world.h"

// `who` names the control in error lines ("DropTarget answer: statistics store failed: ...").
// `beforeStore` runs between the vignette and the store (the slider's result marker). Returns
// false when the question already had its answer. Each step is guarded on its own: a missing
// decoration must not cost the player the answer or the progress.
bool recordAnswer(wyr::World& world, std::string_view who, SideType side,
                  const std::function<void()>& beforeStore = {});
