#pragma once
// Scene 0, the start screen: logo, two figures sliding in, the loading bar, the persistent
// background music and RootManager. The start screen itself is persistent and fades out over the
// level map it loads after 3 seconds.
#include "platform/engine/world.h"

namespace scenes {

// Canvas orders of the persistent start screen: above every scene canvas while it can be seen,
// below them once faded so it never stands between the player and the map.
inline constexpr int kStartScreenShownOrder = 100;
inline constexpr int kStartScreenHiddenOrder = -100;

void buildStartScene(wyr::World& w);

}  // namespace scenes

// On the start screen's root: sorts its canvas above the map only while its fade group shows it.
class StartScreenLayer : public wyr::Component {
    WYR_CLASS(StartScreenLayer)
  protected:
    void update() override;
};
