#pragma once
// Shows the heading of the category the matching game drew, so the player knows what pairs up.
// Wiring: on a label's object created after the scene's MGMatchManager (starts run in creation
// order, so the category is drawn by then); headings are indexed by QuestionMatchTitleType.
#include <array>
#include <string>

#include "minigames/matching/QuestionMatchTitleType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class MatchCategoryLabel : public wyr::Component {
    WYR_CLASS(MatchCategoryLabel)
  public:
    wyr::Ref<wyr::Text> label;
    std::array<std::string, kQuestionMatchTitleTypes> headings;

  protected:
    void start() override;
};
