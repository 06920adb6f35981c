#pragma once
// What shows the shares once an answer is taken (the question scenes' statistics bar). The
// statistics store finds the scene's active one and runs its ShowStatistic on the store's own
// object; it knows no display class, so the dependency runs from the display to the store.
#include "core/SideType.h"
#include "platform/engine/world.h"

class AnswerDisplay {
  public:
    virtual ~AnswerDisplay() = default;
    virtual wyr::Sequence ShowStatistic(SideType selectedSide) = 0;

    // The display on the first active object that has one (depth first from the roots), or null.
    static AnswerDisplay* find(const wyr::World& world);
};
