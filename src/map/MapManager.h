#pragma once
// The level map's controller: scrolls the map to the stretch where the player stands and gives
// every level button its look when the scene starts.
//
// Scene wiring:
//   scrollContent - the scroll view's content, parent of every map button; its local Y is tweened.
//                   A stop at local y shows on screen at Y + y. When its parent carries the
//                   wyr::ScrollView that moves it, targets past the table stay within its range.
//   levelButtons  - the level buttons in level order (element i is level i + 1), each carrying a
//                   MapLevelButton; mini-game buttons are not listed here.
#include <optional>
#include <vector>

#include "core/Singleton.h"

class MapManager : public Singleton<MapManager> {
    WYR_CLASS(MapManager)
  public:
    wyr::ObjectHandle scrollContent;
    std::vector<wyr::ObjectHandle> levelButtons;

    void PrepareMaps();
    void GoToLevel();

    // The fixed targets of the first stretches (levels 0 to 25); none for the others.
    static std::optional<float> TableTargetFor(int level);
    // Local Y of scrollContent that shows level `level`; none: leave the content where it is.
    // Past the table the map goes on in stretches of three levels (26-28, 29-31, ...), each
    // centred on its level buttons and the mini-games they wait for; a level with no button and
    // a negative one have none.
    std::optional<float> ScrollTargetFor(int level) const;

  protected:
    void start() override;
};
