#include "scenes/SceneList.h"

#include "platform/ui/ui.h"
#include "scenes/MapScene.h"
#include "scenes/StartScene.h"

namespace scenes {

std::vector<wyr::SceneBuilder> sceneList() {
    // Scenes are filled in as the game grows; until then a slot is a plain canvas.
    auto placeholder = [](wyr::World& w) {
        wyr::GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
        auto& bg = w.createObject("Background", &canvas);
        bg.size = {wyr::kCanvasWidth, wyr::kCanvasHeight};
        bg.addComponent<wyr::Image>().color = wyr::Color::hex(0x7B5CFA);
    };
    return {
        buildStartScene,  // 0: start screen
        placeholder,      // 1
        placeholder,      // 2
        buildMapScene,    // 3: level map
    };
}

}  // namespace scenes
