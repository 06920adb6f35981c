#include "scenes/SceneList.h"

#include "scenes/DragDropScene.h"
#include "scenes/MapScene.h"
#include "scenes/MatchingScene.h"
#include "scenes/QuestionScene.h"
#include "scenes/SixthSenseScenes.h"
#include "scenes/SlideToSideScene.h"
#include "scenes/StartScene.h"

namespace scenes {

std::vector<wyr::SceneBuilder> sceneList() {
    return {
        buildStartScene,         // 0: start screen
        buildQuestionScene,      // 1: question scene, slider mechanic
        buildDragDropScene,      // 2: question scene, drag and drop
        buildMapScene,           // 3: level map
        buildMatchingScene,      // 4: matching mini-game
        buildSlideToSideScene,   // 5: slide-to-side sorting quiz
        buildSixthSenseIIScene,  // 6: sixth-sense II with the fortune cookie
        buildSixthSenseScene,    // 7: sixth-sense bonus round, offered by the map's question bubble
    };
}

std::vector<int> reachableFrom(int index) {
    switch (index) {
        case 0:
            return {3, 1, 2};  // the map, or straight into the questions
        case 3:
            return {1, 2};
        // Questions of both kinds alternate in a level; its end leads back to the map.
        case 1:
            return {2, 3};
        case 2:
            return {1, 3};
        default:
            return {3};  // mini-games end on the map
    }
}

}  // namespace scenes
