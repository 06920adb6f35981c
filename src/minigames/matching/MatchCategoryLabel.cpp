/*
 * On start, copies the heading of the manager's selectedTitle into the label; with no manager
 * registered the label keeps its text.
 */
#include "minigames/matching/MatchCategoryLabel.h"

#include "minigames/matching/MGMatchManager.h"

WYR_NO_METHODS(MatchCategoryLabel)

void MatchCategoryLabel::start() {
    MGMatchManager* manager = MGMatchManager::registered();
    if (!manager) return;
    label->text = headings[static_cast<size_t>(manager->selectedTitle)];
}
