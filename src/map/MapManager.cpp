/*
 * Scrolls the level map to the player's stretch and gives the level buttons their looks.
 * PrepareMaps runs from start and reads the level number held by SaveLoadManager. ScrollTargetFor
 * turns that number into a local Y for the content, from a fixed table up to level 25 and from the
 * buttons' own positions after it. The looks follow from comparing a button's place in
 * levelButtons with the level, so the order of that list matters.
 */
#include "map/MapManager.h"

#include <algorithm>
#include <string>

#include "core/SaveLoadManager.h"
#include "map/MapLevelButton.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

WYR_METHODS(MapManager, WYR_M(PrepareMaps), WYR_M(GoToLevel))

namespace {

constexpr int kLastTableLevel = 25;
constexpr int kStretchLevels = 3;

// The object's y in scrollContent's units (the sum of local positions up to it); none when it is
// not below the content.
std::optional<float> yInContent(const wyr::GameObject* o, const wyr::GameObject* content) {
    // The content's own position is left out of the sum, so the result does not change while the
    // map scrolls.
    float y = 0;
    for (; o && o != content; o = o->parent()) y += o->localPosition.y;
    if (!o) return std::nullopt;
    return y;
}

}  // namespace

void MapManager::start() {
    PrepareMaps();
}

std::optional<float> MapManager::TableTargetFor(int level) {
    // The positions assume the map art's height and the buttons' layout in the scene.
    struct Stretch {
        int lastLevel;
        float y;
    };
    static constexpr Stretch kStretches[] = {{4, 9250},  {7, 8000},  {9, 6650},  {12, 5300},
                                             {16, 4000}, {19, 2700}, {22, 1200}, {25, 900}};
    if (level < 0) return std::nullopt;
    // The first row that reaches the level wins, so the rows must stay in ascending order: level 5
    // passes the row for 4 and takes 8000.
    for (const Stretch& s : kStretches)
        if (level <= s.lastLevel) return s.y;
    return std::nullopt;
}

std::optional<float> MapManager::ScrollTargetFor(int level) const {
    if (level <= kLastTableLevel) return TableTargetFor(level);
    const int count = static_cast<int>(levelButtons.size());
    if (level > count) return std::nullopt;
    const wyr::GameObject* content = scrollContent.get();
    if (!content) return std::nullopt;

    // Integer division rounds down to the start of a stretch: level 30 gives 26 + 4 / 3 * 3 = 29,
    // so the stretch is 29 to 31, cut at the last button.
    const int first =
        kLastTableLevel + 1 + (level - kLastTableLevel - 1) / kStretchLevels * kStretchLevels;
    const int last = std::min(first + kStretchLevels - 1, count);
    std::optional<float> low, high;
    auto include = [&](const wyr::GameObject* o) {
        if (std::optional<float> y = yInContent(o, content)) {
            low = low ? std::min(*low, *y) : *y;
            high = high ? std::max(*high, *y) : *y;
        }
    };
    for (int l = first; l <= last; ++l) {
        const wyr::GameObject* o = levelButtons[static_cast<size_t>(l - 1)].get();
        include(o);
        if (const auto* b = o ? o->getComponent<MapLevelButton>() : nullptr)
            if (const MapLevelButton* mg = b->connectedMiniGame.get()) include(&mg->gameObject());
    }
    if (!low) return std::nullopt;
    // The negated middle of the extremes brings the stretch to zero: stops at 9000 and 9600 give
    // -9300.
    float y = -(*low + *high) / 2;
    if (const wyr::GameObject* view = content->parent())
        if (const auto* scroll = view->getComponent<wyr::ScrollView>();
            scroll && scroll->content.get() == content)
            y = std::clamp(y, scroll->minY, scroll->maxY);
    return y;
}

void MapManager::PrepareMaps() {
    const int level = SaveLoadManager::Instance()->levelNo;
    if (std::optional<float> y = ScrollTargetFor(level)) {
        wyr::World::guarded("MapManager.PrepareMaps scrollContent",
                            [&] { wyr::tweenLocalY(*scrollContent, *y, 1.f); });
    }

    for (size_t i = 0; i < levelButtons.size(); ++i) {
        const int index = static_cast<int>(i);
        // One badly wired button must not keep the others from their looks.
        wyr::World::guarded("MapManager.PrepareMaps levelButtons[" + std::to_string(i) + "]", [&] {
            auto* button = levelButtons[i]->getComponent<MapLevelButton>();
            if (!button) throw wyr::MissingReference("MapLevelButton");
            // At level 3, elements 0 and 1 are completed, 2 is current and the rest are locked.
            if (index < level - 1) {
                button->CompletedLevelMode();
            } else if (index == level - 1) {
                button->CurrentLevelMode();
            } else {
                button->UncompletedLevelMode();
            }
        });
    }
}

void MapManager::GoToLevel() {
    world().loadScene(1);
}
