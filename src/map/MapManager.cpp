#include "map/MapManager.h"

#include <string>

#include "core/SaveLoadManager.h"
#include "map/MapLevelButton.h"
#include "platform/tween/tween.h"

WYR_METHODS(MapManager, WYR_M(PrepareMaps), WYR_M(GoToLevel))

void MapManager::start() {
    PrepareMaps();
}

std::optional<float> MapManager::ScrollTargetFor(int level) {
    // The positions assume the map art's height and the buttons' layout in the scene.
    struct Stretch {
        int lastLevel;
        float y;
    };
    static constexpr Stretch kStretches[] = {{4, 9250},  {7, 8000},  {9, 6650},  {12, 5300},
                                             {16, 4000}, {19, 2700}, {22, 1200}, {25, 900}};
    if (level < 0) return std::nullopt;
    for (const Stretch& s : kStretches)
        if (level <= s.lastLevel) return s.y;
    return std::nullopt;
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
