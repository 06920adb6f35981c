#pragma once
// Scene 3, the level map: a tall scrolling picture with the level buttons along a winding path.
//
// Geometry. ScrollContent is anchored at the viewport's centre, 1125 x 12180 (five map tiles of
// 2436 stacked), with its pivot one eighth of its height below its top edge (pivot y 0.875). Its
// local Y is therefore how far that pivot line stands above the centre of the screen, and a map
// point at depth d below the pivot line shows on screen at y = Y - d. The screen spans y -1218 to
// 1218, so content Y shows depths Y - 1218 to Y + 1218:
//   Y = 9250 (levels 1-4)  depths 8032..10468   Y = 4000 (13-16) 2782..5218
//   Y = 8000 (5-7)         6782..9218           Y = 2700 (17-19) 1482..3918
//   Y = 6650 (8-9)         5432..7868           Y = 1200 (20-22)  -18..2418
//   Y = 5300 (10-12)       4082..6518           Y =  900 (23-25) -318..2118
// The content's top edge is at depth -1522.5 and its bottom edge at 10657.5, so the finger can
// scroll it between Y -304.5 (top tile filling the screen) and 9439.5 (bottom tile). The scene
// places it at the top, where levels 26-30 are (the map does not move for them), and each level
// sits at a depth inside the window of its stretch with room for the button (kLevelDepths).
// The wider gaps (after levels 4, 12 and 19) are where mini-game stops can go once their scenes
// exist; the path and the button builder already take them (MapStop::miniGame).
#include <array>

#include "platform/engine/world.h"

namespace scenes {

inline constexpr float kMapTileHeight = 2436;
inline constexpr int kMapTiles = 5;
inline constexpr float kMapHeight = kMapTileHeight * kMapTiles;
inline constexpr float kMapPivotY = 0.875f;
inline constexpr float kMapTopDepth = -(1 - kMapPivotY) * kMapHeight;  // -1522.5
inline constexpr float kMapBottomDepth = kMapPivotY * kMapHeight;      // 10657.5
inline constexpr float kMapScrollTop = kMapTopDepth + 1218;        // -304.5: also where it starts
inline constexpr float kMapScrollBottom = kMapBottomDepth - 1218;  // 9439.5

inline constexpr int kMapLevels = 30;
// Depth below the pivot line of level i + 1's button centre.
inline constexpr std::array<float, kMapLevels> kLevelDepths{
    9750, 9440, 9120, 8810,         // 1-4
    8340, 7870, 7400,               // 5-7
    7080, 6660,                     // 8-9
    6240, 5830, 5420,               // 10-12
    4900, 4500, 4100, 3700,         // 13-16
    3330, 3000, 2660,               // 17-19
    2130, 1790, 1460,               // 20-22
    1130, 800,  480,                // 23-25
    170,  -140, -450, -760, -1070,  // 26-30
};

// The path's horizontal swing at a depth: a slow S-curve over the whole map.
float mapPathX(float depth);

void buildMapScene(wyr::World& w);

}  // namespace scenes
