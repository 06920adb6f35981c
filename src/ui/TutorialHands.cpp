#include "ui/TutorialHands.h"

// Placeholder bodies until this room is built.

WYR_METHODS(handAnimScript, WYR_M(hideSettings), WYR_M(fixSettings), WYR_M(exitTutorial), WYR_M(tutComplete), WYR_M(Anim))
void handAnimScript::hideSettings() {}
void handAnimScript::fixSettings() {}
void handAnimScript::exitTutorial() {}
void handAnimScript::tutComplete() {}
void handAnimScript::Anim() {}
void handAnimScript::start() {}
void handAnimScript::onDisable() {}

WYR_METHODS(tapToStarthandAnim, WYR_M(makeHandAnim))
void tapToStarthandAnim::makeHandAnim() {}
void tapToStarthandAnim::start() {}

WYR_METHODS(StartGameScreenAnim, WYR_M(close))
void StartGameScreenAnim::close() {}
void StartGameScreenAnim::start() {}
