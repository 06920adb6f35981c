#pragma once
// The level map's controller: scrolls the map to the stretch where the player stands and gives
// every level button its look when the scene starts.
//
// Scene wiring:
//   scrollContent - the scroll view's content, parent of every map button; its local Y is tweened.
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

    // Local Y of scrollContent that shows level `level`; none: leave the content where it is.
    static std::optional<float> ScrollTargetFor(int level);

  protected:
    void start() override;
};
