#include "questions/LevelBar.h"

// Placeholder bodies until this room is built.

WYR_METHODS(LevelBar, WYR_M(fakeStart), WYR_M(PrepareLevelBar))
void LevelBar::fakeStart() {}
void LevelBar::PrepareLevelBar() {}
void LevelBar::FillLevelBar(float) {}
void LevelBar::start() {}
