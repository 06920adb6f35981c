/*
 * Scrolling and the frame update both leave the scene unchanged.
 */
#include "map/ScrollBarUI.h"

WYR_METHODS(ScrollBarUI, WYR_M(Scrolled))

void ScrollBarUI::Scrolled() {}

void ScrollBarUI::update() {}
