/*
 * Walks the scene depth first from each root; an inactive or destroyed object ends its whole
 * branch, so a display beneath one is never returned.
 */
#include "online/AnswerDisplay.h"

namespace {

AnswerDisplay* findIn(const wyr::GameObject& o) {
    if (!o.activeSelf() || o.isDestroyed()) return nullptr;
    if (auto* d = o.getComponent<AnswerDisplay>()) return d;
    for (int i = 0; i < o.childCount(); ++i)
        if (AnswerDisplay* d = findIn(*o.child(i))) return d;
    return nullptr;
}

}  // namespace

AnswerDisplay* AnswerDisplay::find(const wyr::World& world) {
    for (const wyr::GameObject* root : world.roots())
        if (AnswerDisplay* d = findIn(*root)) return d;
    return nullptr;
}
