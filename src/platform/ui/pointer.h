#pragma once
// Pointer routing: one finger (or the mouse). Hosts queue raw events; each frame the router
// trickles them (at most one press or release per frame, so both are seen; a release never in the
// frame of a move, so per-frame logic sees where the finger was let go) and routes them:
// press captures; a drag begins past a small threshold; drag, drag end and release go to the
// captured object; a click counts if released over it; drop goes to what is under the pointer;
// enter and exit come from comparing hovered objects each frame.
#include <deque>
#include <vector>

#include "platform/ui/ui.h"

namespace wyr {

struct PointerState {
    bool held = false;
    bool wentDown = false;  // this frame
    bool wentUp = false;    // this frame
    Vec2 position;          // canvas units
};

class PointerRouter final : public System {
  public:
    Phase phase() const override { return Phase::Input; }
    void step(World& world, double dt) override;

    void press(Vec2 canvasPoint);
    void move(Vec2 canvasPoint);
    void release(Vec2 canvasPoint);
    void release();  // at the last position
    bool idle() const { return queue_.empty(); }

    const PointerState& state() const { return state_; }
    float dragThreshold = 12.f;  // canvas units

    // The top-most pointer target at a canvas point (a raycast-target image or text), or null.
    static GameObject* hitTest(World& world, Vec2 canvasPoint);

  private:
    enum class Kind { Press, Move, Release };
    struct Event {
        Kind kind;
        Vec2 pos;
    };
    void handle(World& world, const Event& e);
    void updateHover(World& world);

    std::deque<Event> queue_;
    PointerState state_;
    Vec2 lastQueued_;
    PointerEventData data_;
    ObjectHandle press_, drag_, downTarget_;
    bool eligibleForClick_ = false;
    std::vector<ObjectHandle> hovered_;
    // Objects with enter or exit handlers, looked for again when components were made.
    std::vector<ObjectHandle> hoverListeners_;
    uint64_t listenersAt_ = ~0ull;
};

// All drawn canvases, bottom first (the renderer draws in this order, hit tests go top first).
std::vector<Canvas*> canvasesInDrawOrder(World& world);
// The objects a canvas draws, in drawing order (nested canvases excluded).
void forEachDrawnObject(Canvas& canvas, const std::function<void(GameObject&, float alpha)>& fn);

template <class T>
T* findHandlerUp(GameObject* o) {
    for (GameObject* g = o; g; g = g->parent())
        for (auto& c : g->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) return t;
    return nullptr;
}

}  // namespace wyr
