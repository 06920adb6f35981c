#include "core/MoneyUI.h"

// Placeholder bodies until this room is built.

WYR_METHODS(MoneyUI, WYR_M(PrepareCoins))
void MoneyUI::PrepareCoins() {}
void MoneyUI::AddCoins(wyr::Vec3, int) {}
void MoneyUI::Animate(wyr::Vec3, int) {}
wyr::Sequence MoneyUI::MoneyCounter(float, float, float) { co_return; }
void MoneyUI::wake() {}
void MoneyUI::start() {}
