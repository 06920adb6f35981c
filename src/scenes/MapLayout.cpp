#include "scenes/MapLayout.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "map/MapManager.h"
#include "platform/ui/ui.h"

namespace scenes {

namespace {

// A stop must stand this far inside the screen edge on its level's stretch.
constexpr float kEdgeRoom = 110 + 70;  // half a button and a margin

struct Band {
    float top = -std::numeric_limits<float>::infinity();  // smallest depth allowed
    float bottom = std::numeric_limits<float>::infinity();
};

// The depths in view while the content stands at the level's fixed scroll target, if it has one.
Band bandFor(int level) {
    Band b;
    if (std::optional<float> y = MapManager::TableTargetFor(level)) {
        const float half = wyr::kCanvasHeight / 2;
        b.top = *y - half + kEdgeRoom;
        b.bottom = *y + half - kEdgeRoom;
    }
    return b;
}

}  // namespace

int mapLevelsFor(int questions, int perLevel) {
    if (questions <= 0) return 0;
    if (perLevel < 1) perLevel = 1;
    return (questions + perLevel - 1) / perLevel;
}

bool levelIsGated(int level) {
    if (level < 4) return false;
    const int k = (level - 4) % 7;
    return k == 0 || k == 3;
}

std::vector<MapStop> mapStops(int levels) {
    std::vector<MapStop> stops;
    std::vector<Band> bands;
    int miniGames = 0;
    int perKind[3] = {0, 0, 0};
    for (int level = 1; level <= levels; ++level) {
        const Band band = bandFor(level);
        if (levelIsGated(level)) {
            MapStop mg;
            mg.miniGame = true;
            mg.number = ++miniGames;
            mg.kind = static_cast<MiniGameKind>((mg.number - 1) % 3);
            mg.miniGameEnumNo = perKind[static_cast<int>(mg.kind)]++;
            mg.gatedLevel = level;
            stops.push_back(mg);
            bands.push_back(band);  // in view whenever the level it gates is current
        }
        MapStop lv;
        lv.number = level;
        stops.push_back(lv);
        bands.push_back(band);
    }
    if (stops.empty()) return stops;

    // Lowest depth each stop may take so that all after it still fit their windows at the closest
    // step; then walk up at the even step, held inside each window and above that floor.
    const size_t n = stops.size();
    std::vector<float> floorDepth(n);
    floorDepth[n - 1] = bands[n - 1].top;
    for (size_t i = n - 1; i-- > 0;)
        floorDepth[i] = std::max(bands[i].top, floorDepth[i + 1] + kMinStopStep);
    stops[0].depth = std::min(kFirstStopDepth, bands[0].bottom);
    for (size_t i = 1; i < n; ++i) {
        const float prev = stops[i - 1].depth;
        const float highest = std::min(bands[i].bottom, prev - kMinStopStep);
        stops[i].depth = std::max(floorDepth[i], std::min(prev - kStopStep, highest));
    }
    return stops;
}

}  // namespace scenes
