/*
 * Button handlers that load scenes, and a component that fixes the main camera's aspect at start.
 */
#include "core/SceneNavigation.h"

#include "platform/ui/ui.h"

WYR_METHODS(goToMapScript, WYR_M(goToMap))
WYR_METHODS(MiniGameAPKManager, WYR_M(NextMiniGame))
WYR_NO_METHODS(Resulation)

void goToMapScript::goToMap() {
    world().loadScene(3);
}

void MiniGameAPKManager::NextMiniGame() {
    wyr::World& w = world();
    // The last scene wraps round: of four, index 3 leads to 0.
    if (w.activeSceneIndex() >= w.sceneCount() - 1) {
        w.loadScene(0);
    } else {
        w.loadScene(w.activeSceneIndex() + 1);
    }
}

void Resulation::start() {
    if (wyr::Camera* cam = wyr::Camera::main()) cam->aspect = 0.46182266f;
}
