#pragma once
// Scene 3, the level map: a tall scrolling picture with the level and mini-game buttons along a
// winding path, one level per three questions of the catalogue (MapLayout.h places them).
//
// Geometry. ScrollContent is anchored at the viewport's centre, a stack of map tiles 2436 high
// whose bottom edge stays at depth kMapBottomDepth below the content's pivot line however long the
// map grows upward. Its local Y is how far that pivot line stands above the centre of the screen,
// and a map point at depth d below the pivot line shows on screen at y = Y - d. The screen spans
// y -1218 to 1218, so content Y shows depths Y - 1218 to Y + 1218; MapManager's fixed targets
// (Y = 9250 for levels 1-4 ... 900 for 23-25) therefore show the depths the layout keeps those
// levels in. The finger scrolls the content between the top tile filling the screen and the
// bottom one. The scene places it a little above the stretch of the saved level (at the top when
// that level has no target), so the opening scroll is a short glide onto the player's stretch.
#include "platform/engine/world.h"

namespace scenes {

inline constexpr float kMapTileHeight = 2436;
inline constexpr float kMapBottomDepth = 10657.5f;  // the content's bottom edge
inline constexpr float kMapTopRoom = 900;           // map above the last stop (the sign)

// The map's extent for a given topmost stop depth.
struct MapExtent {
    int tiles = 0;
    float height = 0;
    float topDepth = 0;
    float pivotY = 0;        // the content's pivot, from its bottom edge
    float scrollTop = 0;     // content Y with the top tile filling the screen
    float scrollBottom = 0;  // content Y with the bottom tile filling the screen
};
MapExtent mapExtent(float topStopDepth);

// The path's horizontal swing at a depth: a slow S-curve over the whole map.
float mapPathX(float depth);

void buildMapScene(wyr::World& w);

}  // namespace scenes
