/*
 * Spreads the active children evenly along x around the object's centre.
 */
#include "platform/ui/layout_group.h"

#include <vector>

namespace wyr {

void HorizontalLayoutGroup::arrange() {
    std::vector<GameObject*> shown;
    for (int i = 0; i < gameObject().childCount(); ++i)
        if (GameObject* c = gameObject().child(i); c->activeSelf()) shown.push_back(c);
    // Three children at spacing 100 start at -100, giving -100, 0 and 100.
    const float first = -spacing * (static_cast<float>(shown.size()) - 1) / 2;
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->localPosition.x = first + spacing * static_cast<float>(i);
}

}  // namespace wyr
