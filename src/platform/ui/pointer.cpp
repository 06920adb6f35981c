/*
 * Finds the object under a canvas point and turns queued pointer events into handler calls. Hosts
 * fill the queue; step takes events from it, and handle updates the state, picks targets through
 * hitTest and handlerObjectUp, and calls them through sendTo. A press stores its targets as
 * handles, which later moves and the release read back, so those do nothing unless a press was
 * handled first. Hover is compared after the queue work and so uses the frame's latest position.
 */
#include "platform/ui/pointer.h"

#include <algorithm>

namespace wyr {
namespace {

// Climbs from o itself to the nearest object with an active T handler, so a hit on a child reaches
// a parent that handles it. It returns the object because callers store and compare objects.
template <class T>
GameObject* handlerObjectUp(GameObject* o) {
    for (GameObject* g = o; g; g = g->parent())
        for (auto& c : g->components())
            if (dynamic_cast<T*>(c.get()) && c->isActiveAndEnabled()) return g;
    return nullptr;
}

// Calls only the first active T, and does nothing for null, so a handle's get() can be passed
// directly. Returning after the call avoids looping on over a component list the handler may have
// changed.
template <class T, class Fn>
void sendTo(GameObject* o, Fn fn) {
    if (!o) return;
    for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) {
            World::guarded(c->className(), [&] { fn(*t); });
            return;
        }
}

// Depth-first, last child first: what is drawn last is hit first. The canvas matrix comes down
// from the parent (one product an object, not a walk to the root), and the components are looked
// at once: the map holds thousands of objects and the hover test runs every frame.
GameObject* hitIn(GameObject& o, Vec2 p, bool root, const Affine2& parent) {
    if (!o.activeSelf() || o.isDestroyed()) return nullptr;
    bool target = false, imageSeen = false, textSeen = false, fadeSeen = false;
    for (const auto& c : o.components()) {
        Component* comp = c.get();
        if (dynamic_cast<Canvas*>(comp)) {
            if (!root) return nullptr;  // drawn and hit as its own canvas
        } else if (auto* f = dynamic_cast<FadeGroup*>(comp)) {
            // Only the first FadeGroup counts, as with Image and Text below. One that lets
            // raycasts through takes the whole subtree out of the test, as no child has been
            // visited yet.
            if (!fadeSeen && f->enabled() && !f->blocksRaycasts) return nullptr;
            fadeSeen = true;
        } else if (auto* img = dynamic_cast<Image*>(comp)) {
            if (!imageSeen) target = target || (img->enabled() && img->raycastTarget);
            imageSeen = true;
        } else if (auto* t = dynamic_cast<Text*>(comp)) {
            if (!textSeen) target = target || (t->enabled() && t->raycastTarget);
            textSeen = true;
        }
    }
    const Affine2 m = root ? canvasMatrix(o) : parent * o.localMatrix();
    // Children are drawn after their parent and so lie over it, which is why they are tried before
    // the object's own rectangle.
    for (int i = o.childCount() - 1; i >= 0; --i)
        if (GameObject* h = hitIn(*o.child(i), p, false, m)) return h;
    if (target) {
        Vec2 local = m.inverse().apply(p);
        if (localRect(o).contains(local)) return &o;
    }
    return nullptr;
}

// World layers take the pointer through hit areas only: the pointer's world point comes from the
// main camera's screen-to-world conversion at each area's depth. Last drawn is hit first.
GameObject* hitInWorld(GameObject& o, Vec2 canvasPoint, const Camera& camera, bool root) {
    if (!o.activeSelf() || o.isDestroyed()) return nullptr;
    if (!root && o.getComponent<Canvas>()) return nullptr;
    if (auto* f = o.getComponent<FadeGroup>(); f && f->enabled() && !f->blocksRaycasts)
        return nullptr;
    for (int i = o.childCount() - 1; i >= 0; --i)
        if (GameObject* h = hitInWorld(*o.child(i), canvasPoint, camera, false)) return h;
    if (auto* area = o.getComponent<HitArea>(); area && area->enabled()) {
        Vec2 screen = canvasToScreen(canvasPoint);
        if (area->contains(camera.screenToWorldPoint(Vec3{screen.x, screen.y, area->depth})))
            return &o;
    }
    return nullptr;
}

// Visits parents before children and multiplies alpha on the way down. At 0.001 or less the whole
// subtree is skipped: a group at 0.02 inside one at 0.04 gives 0.0008, so nothing in it reaches
// fn.
void drawOrder(GameObject& o, bool root, float alpha,
               const std::function<void(GameObject&, float)>& fn) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    if (!root && o.getComponent<Canvas>()) return;
    if (auto* f = o.getComponent<FadeGroup>(); f && f->enabled()) alpha *= f->alpha;
    if (alpha <= 0.001f) return;
    fn(o, alpha);
    for (int i = 0; i < o.childCount(); ++i) drawOrder(*o.child(i), false, alpha, fn);
}

}  // namespace

std::vector<Canvas*> canvasesInDrawOrder(World& world) {
    std::vector<Canvas*> all = world.findObjectsOfType<Canvas>();
    std::erase_if(all, [](Canvas* c) { return !c->enabled(); });
    // Stable, so canvases with equal sortingOrder keep the order findObjectsOfType gave them.
    std::stable_sort(all.begin(), all.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return all;
}

void forEachDrawnObject(Canvas& canvas, const std::function<void(GameObject&, float)>& fn) {
    GameObject& root = canvas.gameObject();
    float alpha = 1;
    // Starts above the root because drawOrder applies the root's own FadeGroup; starting at the
    // root would count it twice.
    for (GameObject* g = root.parent(); g; g = g->parent())
        if (auto* f = g->getComponent<FadeGroup>(); f && f->enabled()) alpha *= f->alpha;
    drawOrder(root, true, alpha, fn);
}

GameObject* PointerRouter::hitTest(World& world, Vec2 p) {
    auto canvases = canvasesInDrawOrder(world);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject& root = (*it)->gameObject();
        bool blocked = false;
        // The tests below only go down from the root, so FadeGroups above it must be checked here.
        // A blocked canvas is passed over, and those beneath it can still be hit.
        for (GameObject* g = root.parent(); g; g = g->parent())
            if (auto* f = g->getComponent<FadeGroup>(); f && f->enabled() && !f->blocksRaycasts)
                blocked = true;
        if (blocked) continue;
        if ((*it)->worldSpace) {
            if (Camera* camera = Camera::main())
                if (GameObject* h = hitInWorld(root, p, *camera, true)) return h;
            continue;
        }
        if (GameObject* h = hitIn(root, p, true, Affine2{})) return h;
    }
    return nullptr;
}

void PointerRouter::press(Vec2 p) {
    queue_.push_back({Kind::Press, p});
    lastQueued_ = p;
}
void PointerRouter::move(Vec2 p) {
    queue_.push_back({Kind::Move, p});
    lastQueued_ = p;
}
void PointerRouter::release(Vec2 p) {
    queue_.push_back({Kind::Release, p});
    lastQueued_ = p;
}
void PointerRouter::release() {
    // The last queued position may be ahead of state_.position while events are still waiting.
    release(lastQueued_);
}

void PointerRouter::step(World& world, double) {
    state_.wentDown = state_.wentUp = false;
    // Moves are applied as they come; stop after one press or release so each is seen by a frame.
    // A release waits for a frame in which the finger has not moved: what follows the finger each
    // frame (a dragged figure, the drop zones watching it) first sees where it was let go, so a
    // quick flick onto a side counts as a slow drag there does.
    bool moved = false;
    while (!queue_.empty()) {
        Event e = queue_.front();
        if (e.kind == Kind::Release && state_.held) {
            if (!moved && length(e.pos - state_.position) > 0.01f) {
                handle(world, {Kind::Move, e.pos});
                moved = true;
            }
            // The release stays at the front of the queue. A press at 0, a move to 50 and a
            // release at 50 queued together thus take three steps, one each.
            if (moved) break;
        }
        queue_.pop_front();
        handle(world, e);
        if (e.kind != Kind::Move) break;
        moved = moved || state_.held;
    }
    updateHover(world);
}

void PointerRouter::handle(World& world, const Event& e) {
    data_.delta = e.pos - data_.position;
    data_.position = e.pos;
    state_.position = e.pos;
    switch (e.kind) {
        case Kind::Press: {
            if (state_.held) return;  // one finger: a second press is not delivered
            state_.held = state_.wentDown = true;
            data_.pressPosition = e.pos;
            data_.delta = {};
            data_.dragging = false;
            GameObject* hit = hitTest(world, e.pos);
            GameObject* down = handlerObjectUp<IPointerDownHandler>(hit);
            GameObject* click = handlerObjectUp<IPointerClickHandler>(hit);
            downTarget_ = down ? down->handle() : ObjectHandle{};
            // Falls back to the click handler when nothing wants the press itself, so a click-only
            // object can still match at release. downTarget_ stays empty then, so the release
            // sends no onPointerUp.
            press_ = down ? down->handle() : (click ? click->handle() : ObjectHandle{});
            GameObject* drag = handlerObjectUp<IDragHandler>(hit);
            drag_ = drag ? drag->handle() : ObjectHandle{};
            eligibleForClick_ = true;
            data_.pointerPress = press_.get();
            data_.pointerDrag = drag_.get();
            sendTo<IPointerDownHandler>(down,
                                        [&](IPointerDownHandler& h) { h.onPointerDown(data_); });
            break;
        }
        case Kind::Move: {
            if (!state_.held) return;
            GameObject* drag = drag_.get();
            if (!drag) return;
            // Small movements stay clicks. The first delta covers the whole way from the press:
            // with a threshold of 12 and a press at x 100, a move to 105 does nothing, and one to
            // 113 begins the drag with a delta of 13, not 8.
            if (!data_.dragging && length(e.pos - data_.pressPosition) >= dragThreshold) {
                data_.dragging = true;
                data_.delta = e.pos - data_.pressPosition;
                sendTo<IBeginDragHandler>(drag,
                                          [&](IBeginDragHandler& h) { h.onBeginDrag(data_); });
                // Dragging something other than the pressed control cancels its click.
                if (press_.get() && press_.get() != drag) {
                    sendTo<IPointerUpHandler>(press_.get(),
                                              [&](IPointerUpHandler& h) { h.onPointerUp(data_); });
                    eligibleForClick_ = false;
                    press_ = {};
                    downTarget_ = {};
                }
            }
            // The move that begins a drag also delivers the first onDrag. drag_ is looked up again
            // because a handler just called may have destroyed the object.
            if (data_.dragging)
                if (GameObject* d = drag_.get())
                    sendTo<IDragHandler>(d, [&](IDragHandler& h) { h.onDrag(data_); });
            break;
        }
        case Kind::Release: {
            if (!state_.held) return;
            state_.held = false;
            state_.wentUp = true;
            // Tested before any handler runs, so click and drop go by what lay under the pointer
            // at release, not by what onPointerUp may have changed.
            GameObject* hit = hitTest(world, e.pos);
            if (GameObject* d = downTarget_.get())
                sendTo<IPointerUpHandler>(d, [&](IPointerUpHandler& h) { h.onPointerUp(data_); });
            GameObject* clickNow = handlerObjectUp<IPointerClickHandler>(hit);
            if (eligibleForClick_ && clickNow && clickNow == press_.get())
                sendTo<IPointerClickHandler>(
                    clickNow, [&](IPointerClickHandler& h) { h.onPointerClick(data_); });
            // onDrop comes before onEndDrag, and both before the fields are cleared, so handlers
            // can still read pointerDrag and dragging from data_.
            if (data_.dragging) {
                if (GameObject* drop = handlerObjectUp<IDropHandler>(hit))
                    sendTo<IDropHandler>(drop, [&](IDropHandler& h) { h.onDrop(data_); });
                if (GameObject* d = drag_.get())
                    sendTo<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.onEndDrag(data_); });
            }
            data_.dragging = false;
            press_ = drag_ = downTarget_ = {};
            data_.pointerPress = data_.pointerDrag = nullptr;
            break;
        }
    }
}

void PointerRouter::updateHover(World& world) {
    // With nothing listening for enter and exit (the map), no hover test: it visits every
    // object every frame.
    if (world.componentsMade() != listenersAt_) {
        // The count of components made serves as a cheap change stamp: the tree is walked again
        // only when it differs. listenersAt_ starts at the largest value, so the first call does
        // the walk.
        listenersAt_ = world.componentsMade();
        hoverListeners_.clear();
        std::function<void(GameObject&)> look = [&](GameObject& o) {
            for (const auto& c : o.components())
                if (dynamic_cast<IPointerEnterHandler*>(c.get()) ||
                    dynamic_cast<IPointerExitHandler*>(c.get())) {
                    hoverListeners_.push_back(o.handle());
                    break;
                }
            for (int i = 0; i < o.childCount(); ++i) look(*o.child(i));
        };
        for (GameObject* root : world.roots()) look(*root);
    }
    // Skipping is allowed only while hovered_ is empty, since objects already entered are still
    // owed an exit.
    if (hovered_.empty() && std::none_of(hoverListeners_.begin(), hoverListeners_.end(),
                                         [](const ObjectHandle& h) { return h.get() != nullptr; }))
        return;
    std::vector<ObjectHandle> now;
    // The chain holds the hit object and all its ancestors, so moving from one child to its
    // sibling leaves their parent hovered, with no exit or enter for it.
    for (GameObject* g = hitTest(world, state_.position); g; g = g->parent())
        now.push_back(g->handle());
    for (auto& h : hovered_)
        if (std::find(now.begin(), now.end(), h) == now.end())
            sendTo<IPointerExitHandler>(h.get(),
                                        [&](IPointerExitHandler& x) { x.onPointerExit(data_); });
    for (auto& h : now)
        if (std::find(hovered_.begin(), hovered_.end(), h) == hovered_.end())
            sendTo<IPointerEnterHandler>(h.get(),
                                         [&](IPointerEnterHandler& x) { x.onPointerEnter(data_); });
    hovered_ = std::move(now);
}

}  // namespace wyr
