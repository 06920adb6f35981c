/*
 * Runs a world of game objects: a slot table owns them, handles name them by world, slot and
 * generation, and their components receive hooks, updates, delayed calls and coroutines. step
 * drives a frame in a fixed order: input systems, starts, updates, delayed calls, sequences, tween
 * systems, freeing, a pending scene load, late systems. destroy marks an object and queues it, and
 * the end of the frame frees it. Hooks may change the world while it is being walked, so loops go
 * by index or over copies and check again before calling.
 */
#include "platform/engine/world.h"

#include <algorithm>

namespace wyr {
namespace {

// Float delays (0.3f is 0.30000001) must not slip a frame past the time they name.
constexpr double kTimeEpsilon = 1e-5;

// Worlds by serial, in order of creation, so a handle to a world that is gone resolves to null.
// Serials start at 1; `current` is set to each new world as it is made.
struct WorldRegistry {
    std::vector<std::pair<uint32_t, World*>> live;
    uint32_t nextSerial = 1;
    World* current = nullptr;
};

WorldRegistry& registry() {
    static WorldRegistry r;
    return r;
}

World* worldBySerial(uint32_t serial) {
    for (auto& [s, w] : registry().live)
        if (s == serial) return w;
    return nullptr;
}

std::string label(const Component& c, std::string_view hook) {
    std::string s(c.className());
    s += '.';
    s += hook;
    return s;
}

// As World::guarded(), with the label made only for a failure: the lifecycle hooks run for every
// component of a scene when it is built and again when it is left.
template <class Fn>
bool runHook(const Component& c, std::string_view hook, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const MissingReference& e) {
        // A missing reference gets its own wording: the hook stops at that point and the caller
        // carries on.
        log::error(label(c, hook) + " abandoned: " + e.what());
    } catch (const std::exception& e) {
        log::error(label(c, hook) + " failed: " + e.what());
    }
    return false;
}

}  // namespace

// ---------------- handles ----------------

GameObject* ObjectHandle::get() const {
    if (gen_ == 0) return nullptr;
    World* w = worldBySerial(world_);
    if (!w || index_ >= w->slots_.size()) return nullptr;
    auto& slot = w->slots_[index_];
    // A freed slot moves to the next generation, so a handle with generation 3 gives null once the
    // slot is at 4, even when a new object sits there.
    return slot.gen == gen_ ? slot.obj.get() : nullptr;
}

// Throws where get returns null, so a hook that uses a lost object ends there and is logged by its
// guard.
GameObject* ObjectHandle::operator->() const {
    if (GameObject* o = get()) return o;
    throw MissingReference("missing object");
}

// ---------------- component ----------------

World& Component::world() const {
    return object_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !object_->isDestroyed() && object_->activeInHierarchy();
}

// On an inactive object only the flag changes; activate reads it when the object comes on.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    World& w = world();
    if (!object_->activeInHierarchy() || object_->isDestroyed()) return;
    if (on) {
        // wake must come before the first onEnable. runWake covers all of the object's components
        // that have not woken, not just this one.
        if (!woke_) w.runWake(*object_);
        w.callEnable(*this);
    } else {
        w.callDisable(*this);
    }
}

void Component::invoke(std::string_view method, double delay) {
    World& w = world();
    // The method is kept by name and looked up when it fires. With delay 0 from an update it fires
    // in the same frame, because step runs delayed calls after updates.
    w.delayed_.push_back(std::make_unique<World::Delayed>(World::Delayed{
        object_->handle(), this, std::string(method), w.time_ + delay, 0.0, w.frame_}));
}

void Component::invokeRepeating(std::string_view method, double delay, double rate) {
    World& w = world();
    // A rate of 0 or less is stored as 0, which step treats as a single call.
    w.delayed_.push_back(std::make_unique<World::Delayed>(
        World::Delayed{object_->handle(), this, std::string(method), w.time_ + delay,
                       rate > 0 ? rate : 0.0, w.frame_}));
}

void Component::cancelInvoke(std::string_view method) {
    // Flagged, not erased: step may be firing calls at this moment through pointers to these
    // entries, and it erases them afterwards.
    for (auto& d : world().delayed_)
        if (d->comp == this && d->method == method) d->cancelled = true;
}

void Component::cancelInvoke() {
    for (auto& d : world().delayed_)
        if (d->comp == this) d->cancelled = true;
}

bool Component::isInvoking(std::string_view method) const {
    for (auto& d : world().delayed_)
        if (d->comp == this && !d->cancelled && d->method == method && d->owner.get()) return true;
    return false;
}

bool Component::startSequence(Sequence seq, std::string name) {
    World& w = world();
    if (!seq.valid()) return false;
    if (object_->isDestroyed() || !object_->activeInHierarchy()) {
        log::warning("Sequence " + std::string(className()) + "." + name +
                     " not started: object '" + object_->name() + "' is inactive");
        return false;
    }
    auto r = std::make_unique<World::Running>();
    r->host = object_->handle();
    r->hostComp = this;
    r->name = std::move(name);
    // From here the world owns the coroutine frame and has to destroy it.
    r->h = seq.release();
    World::Running& ref = *r;
    w.sequences_.push_back(std::move(r));
    // Runs the body up to its first wait before returning. The body may start more sequences; ref
    // stays valid because the list holds pointers.
    w.resumeSequence(ref);
    return true;
}

bool Component::startSequence(std::string_view method) {
    World& w = world();
    const MethodEntry* e = w.findMethod(*this, method);
    // An entry that has only a plain call counts as unknown here, just as callMethod rejects one
    // that has only a sequence.
    if (!e || !e->sequence) {
        w.reportUnknownName(className(), method);
        return false;
    }
    return startSequence(e->sequence(*this), std::string(method));
}

void Component::stopSequence(std::string_view name) {
    // Marked only, since a sequence may stop itself while it runs; the frame is destroyed once it
    // is suspended.
    for (auto& r : world().sequences_)
        if (r->hostComp == this && r->name == name) r->dead = true;
}

void Component::stopAllSequences() {
    for (auto& r : world().sequences_)
        if (r->hostComp == this) r->dead = true;
}

bool Component::callMethod(std::string_view method) {
    World& w = world();
    const MethodEntry* e = w.findMethod(*this, method);
    if (!e || !e->call) {
        w.reportUnknownName(className(), method);
        return false;
    }
    // Not guarded, unlike World::invokeByName: an exception reaches the caller.
    e->call(*this);
    return true;
}

// ---------------- game object ----------------

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent())
        if (!o->activeSelf_) return false;
    return true;
}

bool GameObject::persistent() const {
    // The root's flag decides for the whole tree below it.
    const GameObject* o = this;
    while (o->parent()) o = o->parent();
    return o->persistent_;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // Compares the effective state before and after: under an inactive parent the flag changes but
    // no hook runs.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    // A version number for activation: results cached under an older value, as in endConstruction,
    // are worked out again.
    ++world_->activation_;
    bool now = activeInHierarchy();
    if (destroyed_) return;
    if (was && !now) world_->deactivate(*this);
    if (!was && now) world_->activate(*this);
}

void GameObject::setParent(GameObject* p, bool worldPositionStays) {
    if (p == parent()) return;
    for (GameObject* a = p; a; a = a->parent())
        if (a == this) return;  // would make a cycle
    bool was = activeInHierarchy();
    // Taken before relinking, because both values depend on the old parent.
    Affine2 oldWorld = worldMatrix();
    float oldZ = position().z;
    if (GameObject* old = parent()) {
        auto& ch = old->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), handle_), ch.end());
    }
    parent_ = p ? p->handle() : ObjectHandle{};
    if (p) p->children_.push_back(handle_);
    ++world_->activation_;
    if (worldPositionStays) {
        // The new local transform is the inverse of the parent's world matrix times the old world
        // matrix. With an unscaled, unrotated parent at x = 10 and the object at world x = 12, the
        // local x becomes 2.
        Affine2 parentInv = p ? p->worldMatrix().inverse() : Affine2{};
        Affine2 local = parentInv * oldWorld;
        localPosition = {local.tx, local.ty, p ? oldZ - p->position().z : oldZ};
        localScale.x = local.scaleX();
        localScale.y = local.scaleY();
        localEulerAngles.z = local.rotationDegrees();
    }
    bool now = activeInHierarchy();
    if (destroyed_) return;
    if (was && !now) world_->deactivate(*this);
    if (!was && now) world_->activate(*this);
}

GameObject* GameObject::child(int i) const {
    if (i < 0 || i >= childCount()) {
        throw MissingReference("child " + std::to_string(i) + " of '" + name_ + "'");
    }
    return world_->local(children_[static_cast<size_t>(i)]);
}

int GameObject::siblingIndex() const {
    GameObject* p = parent();
    if (!p) return 0;
    auto it = std::find(p->children_.begin(), p->children_.end(), handle_);
    return static_cast<int>(it - p->children_.begin());
}

void GameObject::setSiblingIndex(int i) {
    GameObject* p = parent();
    if (!p) return;
    auto& ch = p->children_;
    // Removed first, so i counts places among the other siblings: in A B C, moving A to 1 gives B
    // A C. The clamp makes any larger index mean last.
    ch.erase(std::remove(ch.begin(), ch.end(), handle_), ch.end());
    i = std::clamp(i, 0, static_cast<int>(ch.size()));
    ch.insert(ch.begin() + i, handle_);
}

void GameObject::setAsLastSibling() {
    setSiblingIndex(1 << 30);
}

// Follows one name per path part, taking the first child that matches and never going back: with
// two children called a, the path a/b looks only in the first. Inactive children are found too,
// and an empty path gives null.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& h : cur->children_)
            if (GameObject* c = h.get(); c && c->name_ == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
    return p;
}

Affine2 GameObject::worldMatrix() const {
    Affine2 m = localMatrix();
    // Each ancestor multiplies from the left, so the root's transform acts last.
    for (const GameObject* o = parent(); o; o = o->parent()) m = o->localMatrix() * m;
    return m;
}

Vec3 GameObject::position() const {
    Affine2 m = worldMatrix();
    float z = localPosition.z;
    // Depth is a plain sum up the chain; the scale and rotation of parents do not affect it.
    for (const GameObject* o = parent(); o; o = o->parent()) z += o->localPosition.z;
    return {m.tx, m.ty, z};
}

void GameObject::setPosition(Vec3 w) {
    GameObject* p = parent();
    if (!p) {
        localPosition = w;
        return;
    }
    Vec2 l = p->worldMatrix().inverse().apply({w.x, w.y});
    localPosition = {l.x, l.y, w.z - p->position().z};
}

float GameObject::worldRotationZ() const {
    float r = 0;
    // Angles are added without wrapping: 200 under a parent at 200 gives 400.
    for (const GameObject* o = this; o; o = o->parent()) r += o->localEulerAngles.z;
    return r;
}

Component& GameObject::attach(std::unique_ptr<Component> c, std::type_index type) {
    Component& ref = *c;
    // The owner must be set before registering, which can run wake and onEnable straight away.
    ref.object_ = this;
    components_.push_back(std::move(c));
    world_->registerComponent(ref, type);
    return ref;
}

// ---------------- scene events ----------------

void SceneEvent::add(std::function<void()> fn, std::string lbl) {
    calls_.push_back({std::move(fn), std::move(lbl)});
}

void SceneEvent::invoke() const {
    auto calls = calls_;  // a call may rewire the event
    // Each call is guarded on its own, so one that fails does not stop those after it.
    for (auto& c : calls) World::guarded(c.label, c.fn);
}

// ---------------- world ----------------

World::World() : serial_(registry().nextSerial++) {
    registry().live.emplace_back(serial_, this);
    registry().current = this;
}

World::~World() {
    // Free everything with hooks, then the coroutine frames.
    for (auto& r : sequences_) r->dead = true;
    // Starts from the roots, as freeObject goes down into the children itself.
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].obj && !slots_[i].obj->parent()) freeObject(i);
    graveyard_.clear();
    // Handles that freeObject already destroyed were set to null there, so no frame is destroyed
    // twice.
    for (auto& r : sequences_)
        if (r->h) r->h.destroy();
    sequences_.clear();
    auto& live = registry().live;
    // Leaves the registry last, so that handles still resolve while the hooks above run.
    live.erase(
        std::remove_if(live.begin(), live.end(), [this](auto& p) { return p.second == this; }),
        live.end());
    if (registry().current == this)
        registry().current = live.empty() ? nullptr : live.back().second;
}

World* World::current() {
    return registry().current;
}

World& World::currentOrThrow() {
    if (World* w = current()) return *w;
    throw MissingReference("no world");
}

GameObject* World::get(ObjectHandle h) const {
    return h.get();
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        // The slot's generation was raised when it was freed, so handles to its former object do
        // not match the new one.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Taken after the table has grown, which could move the slots. The object itself is on the
    // heap and keeps its address.
    Slot& slot = slots_[index];
    slot.obj.reset(new GameObject());  // private constructor: make_unique cannot reach it
    GameObject& o = *slot.obj;
    o.world_ = this;
    o.handle_ = ObjectHandle(serial_, index, slot.gen);
    o.name_ = std::move(name);
    creationOrder_.push_back(o.handle_);
    if (parent) {
        o.parent_ = parent->handle();
        parent->children_.push_back(o.handle_);
    }
    return o;
}

GameObject& World::instantiate(const Template& tmpl, GameObject* parent, std::string name) {
    ConstructionScope scope(*this);
    GameObject& o = createObject(std::move(name), parent);
    if (tmpl) tmpl(o);
    return o;
}

void World::destroy(GameObject& obj) {
    if (obj.destroyed_) return;
    bool wasActive = obj.activeInHierarchy();
    // onDisable runs now, before anything is marked destroyed; onDestroy waits until the end of
    // the frame. In between, handles still resolve to the object.
    if (wasActive) deactivate(obj);
    ++activation_;
    markDestroyed(obj);
    // The subtree is marked but only its top is queued, as freeing goes down to the children. A
    // child destroyed earlier may be queued as well; the h.get() test before freeing skips what is
    // already gone.
    destroyQueue_.push_back(obj.handle());
}

void World::markDestroyed(GameObject& o) {
    o.destroyed_ = true;
    endSequencesOf(o);
    for (auto& h : o.children_)
        if (GameObject* c = local(h)) markDestroyed(*c);
}

// The children of an object as they are when a walk reaches it (its hooks may change them), in a
// buffer kept for that depth of the walk: leaving the map walks 2,900 objects three times, and a
// copy of each one's children was a heap allocation.
World::ChildrenNow::ChildrenNow(World& w, const GameObject& o) : w_(w) {
    // Nested walks each take the next buffer, and the destructor gives it back, so these objects
    // must end in reverse order of creation, as locals do.
    if (w.walkDepth_ == w.walkBuffers_.size()) w.walkBuffers_.emplace_back();
    list = &w.walkBuffers_[w.walkDepth_++];
    list->assign(o.children_.begin(), o.children_.end());
}

World::ChildrenNow::~ChildrenNow() {
    list->clear();
    --w_.walkDepth_;
}

void World::markPersistent(GameObject& obj) {
    // Persistence is read from the root, so the object is detached first, keeping its place in the
    // world.
    if (obj.parent()) obj.setParent(nullptr, true);
    obj.persistent_ = true;
}

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& h : creationOrder_)
        if (GameObject* o = h.get(); o && !o->destroyed_ && o->tag == tag && o->activeInHierarchy())
            out.push_back(o);
    return out;
}

GameObject* World::findObject(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    // The first part may match any active object, not just a root, and the rest is looked up below
    // it. When that fails, the search goes on with the next object of that name, in creation
    // order.
    for (auto& h : creationOrder_) {
        GameObject* o = h.get();
        if (!o || o->destroyed_ || o->name_ != first || !o->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return o;
        GameObject* found = o->find(nameOrPath.substr(slash + 1));
        if (found && found->activeInHierarchy()) return found;
    }
    return nullptr;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (auto& h : creationOrder_)
        if (GameObject* o = local(h); o && !o->parent()) out.push_back(o);
    return out;
}

size_t World::objectCount() const {
    // Destroyed objects count until they are freed.
    return slots_.size() - freeSlots_.size();
}

void World::registerComponent(Component& c, std::type_index type) {
    c.id_ = nextComponentId_++;
    auto entry = std::make_pair(c.object_->handle(), &c);
    byType_[type].push_back(entry);
    allComponents_.push_back(entry);
    if (c.updates_) updaters_.push_back({entry.first, &c});
    pendingStart_.push_back({entry.first, &c});
    GameObject& o = *c.object_;
    if (!o.destroyed_ && o.activeInHierarchy()) {
        // While a tree or scene is being built the wake is queued for endConstruction; otherwise
        // it runs here, before attach returns.
        if (constructionDepth_ > 0) {
            wakeQueue_.push_back(entry);
        } else {
            runHook(c, "wake", [&] {
                // Set before the call, so a wake that throws or leads back here is not run again.
                c.woke_ = true;
                c.wake();
            });
            // Checked again, as wake may have disabled the component or destroyed or switched off
            // its object.
            if (c.enabled_ && !o.destroyed_ && o.activeInHierarchy()) callEnable(c);
        }
    }
}

void World::endConstruction() {
    // Nested constructions leave the queue to the outermost one, so wakes find the whole tree
    // built.
    if (--constructionDepth_ > 0) return;
    // Moved out first, because a wake may build more objects and fill wakeQueue_ anew.
    auto queue = std::move(wakeQueue_);
    wakeQueue_.clear();
    // An object's components come one after another: its place in the hierarchy is looked at
    // once for them all while nothing changes activation.
    const GameObject* seen = nullptr;
    uint64_t seenAt = 0;
    bool seenActive = false;
    for (auto& entry : queue) {
        GameObject* o = local(entry.first);
        Component* c = entry.second;
        if (!o || o->destroyed_ || c->woke_) continue;
        if (o != seen || seenAt != activation_) {
            seen = o;
            seenAt = activation_;
            seenActive = o->activeInHierarchy();
        }
        if (!seenActive) continue;
        runHook(*c, "wake", [&] {
            c->woke_ = true;
            c->wake();
        });
        // If wake changed any activation, the cached answer is out of date and the parents are
        // walked again.
        if (c->enabled_ && !o->destroyed_ &&
            (seenAt == activation_ ? seenActive : o->activeInHierarchy()))
            callEnable(*c);
    }
}

void World::runWake(GameObject& o) {
    // Indexed with the size read each time, since a wake may attach further components.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.woke_) continue;
        if (constructionDepth_ > 0) {
            // A component can end up queued twice this way; endConstruction skips it the second
            // time because woke_ is set.
            wakeQueue_.emplace_back(o.handle(), &c);
            continue;
        }
        runHook(c, "wake", [&] {
            c.woke_ = true;
            c.wake();
        });
        if (o.destroyed_) return;
    }
}

void World::activate(GameObject& o) {
    if (o.destroyed_) return;
    // All the object's components wake before the first onEnable, so an onEnable can rely on its
    // neighbours having woken.
    runWake(o);
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // An earlier onEnable may have destroyed the object or switched it off.
        if (o.destroyed_ || !o.activeInHierarchy()) return;
        if (c.woke_ && c.enabled_) callEnable(c);
    }
    ChildrenNow children(*this, o);
    for (auto& h : *children.list)
        if (GameObject* ch = local(h); ch && ch->activeSelf_ && o.activeInHierarchy())
            activate(*ch);
}

void World::deactivate(GameObject& o) {
    // The object's own hooks run before those of its children. Sequences end for good here and do
    // not resume on activation, while delayed calls stay and fire even on an inactive object.
    for (auto& c : o.components_) callDisable(*c);
    endSequencesOf(o);
    ChildrenNow children(*this, o);
    for (auto& h : *children.list)
        if (GameObject* ch = local(h); ch && ch->activeSelf_) deactivate(*ch);
}

void World::callEnable(Component& c) {
    // enabledCalled_ pairs the hooks: onDisable follows only an onEnable, and neither runs twice
    // in a row, so callers need not check.
    if (c.enabledCalled_) return;
    c.enabledCalled_ = true;
    runHook(c, "onEnable", [&] { c.onEnable(); });
}

void World::callDisable(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    runHook(c, "onDisable", [&] { c.onDisable(); });
}

void World::endSequencesOf(const GameObject& o) {
    for (auto& r : sequences_)
        if (r->host == o.handle()) r->dead = true;
}

// Frees children before their parent, runs the closing hooks, unlinks the object and retires its
// slot. Each child removes itself from children_ on the way, which is why the walk uses a copy of
// the list.
void World::freeObject(uint32_t index) {
    Slot& slot = slots_[index];
    GameObject* o = slot.obj.get();
    if (!o) return;
    {
        ChildrenNow children(*this, *o);
        for (auto& h : *children.list)
            if (GameObject* c = local(h)) freeObject(c->handle_.index_);
    }
    for (auto& c : o->components_) {
        // After destroy on an active object this has already happened; it matters when ~World
        // frees objects directly.
        if (c->enabledCalled_) callDisable(*c);
        // A component that never woke gets no onDestroy.
        if (c->woke_) runHook(*c, "onDestroy", [&] { c->onDestroy(); });
    }
    if (GameObject* p = o->parent()) {
        // A child is there once; a freed parent's children go first to last, each from the front,
        // and the rest move up in one copy (the map's scroll content has hundreds).
        auto& ch = p->children_;
        if (auto it = std::find(ch.begin(), ch.end(), o->handle_); it != ch.end()) ch.erase(it);
    }
    for (auto& r : sequences_)
        if (r->host == o->handle_) {
            r->dead = true;
            // A coroutine that is running cannot be destroyed; resumeSequence sees the dead flag
            // when it suspends and does it then.
            if (!r->running && r->h) {
                r->h.destroy();
                r->h = {};
            }
        }
    // Handles stop resolving here, but the memory stays until releaseSome, so a method of this
    // object that is still on the call stack keeps a valid `this`.
    graveyard_.push_back(std::move(slot.obj));
    freedSinceCompaction_ = true;
    ++activation_;  // its entries in the loops are looked at again, and dropped
    ++slot.gen;
    // Generation 0 means an empty handle, so a counter that wraps goes on from 1.
    if (slot.gen == 0) slot.gen = 1;
    freeSlots_.push_back(index);
}

// The memory of objects freed in earlier frames, oldest first: a few hundred a frame, more when
// many wait, so what a scene change frees is gone within a dozen frames or so.
void World::releaseSome() {
    if (graveyard_.empty()) return;
    // Takes 256 or a sixteenth, whichever is more, but no more than there are: of 100 waiting all
    // go, of 8000 it takes 500.
    const size_t n = std::min(graveyard_.size(), std::max<size_t>(256, graveyard_.size() / 16));
    graveyard_.erase(graveyard_.begin(), graveyard_.begin() + static_cast<ptrdiff_t>(n));
}

void World::resumeSequence(Running& r) {
    // While this is set, freeObject and step leave the frame alone, even if the sequence is marked
    // dead.
    r.running = true;
    // Cleared so that, after the resume, the value shows what the coroutine asked for this time.
    r.h.promise().wait = Sequence::promise_type::Wait::None;
    r.h.resume();
    r.running = false;
    auto& p = r.h.promise();
    // The promise stores what the body threw; rethrowing it here is how its message is read for
    // the log.
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            log::error(std::string(r.hostComp->className()) + "." + r.name +
                       " sequence failed: " + e.what());
        } catch (...) {
            log::error(std::string(r.hostComp->className()) + "." + r.name + " sequence failed");
        }
        p.error = nullptr;
        r.dead = true;
    }
    // Also taken when the sequence was stopped, or its object switched off or freed, during the
    // resume.
    if (r.h.done() || r.dead) {
        r.dead = true;
        r.h.destroy();
        r.h = {};
        return;
    }
    r.suspendedFrame = frame_;
    // A wait of 0.5 s begun at time 2 wakes at 2.5; waiting for the next frame sets the current
    // time and leaves suspendedFrame to hold it back.
    r.wakeAt = p.wait == Sequence::promise_type::Wait::Seconds ? time_ + p.seconds : time_;
}

void World::loadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        log::error("Cannot load scene " + std::to_string(index) + ": the scene list has " +
                   std::to_string(sceneCount()) + " scenes");
        return;
    }
    // Only noted here and served at the end of step; a later request in the same frame replaces
    // it.
    pendingScene_ = index;
}

void World::loadSceneNow(int index) {
    if (index < 0 || index >= sceneCount()) {
        // loadScene writes the error line for a bad index and changes nothing.
        loadScene(index);
        return;
    }
    pendingScene_ = index;
    serveSceneLoad();
}

void World::buildSceneDry(int index) {
    if (index < 0 || index >= sceneCount()) return;
    // With the depth raised, components attached by the builder only queue their wakes, which are
    // thrown away below. Objects it creates stay in the world.
    ++constructionDepth_;
    try {
        scenes_[static_cast<size_t>(index)](*this);
    } catch (...) {  // NOLINT: a look-up ahead, never the scene itself
    }
    wakeQueue_.clear();
    --constructionDepth_;
}

void World::serveSceneLoad() {
    int index = pendingScene_;
    // Reset before the work, so a load requested by a hook or builder below is kept for a later
    // call.
    pendingScene_ = -1;
    for (GameObject* root : roots())
        if (!root->persistent_) destroy(*root);
    // The old scene is freed here rather than at the end of the frame, so its onDestroy hooks run
    // before the new scene is built.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& h : queue)
        if (h.get()) freeObject(h.index_);
    activeScene_ = index;
    ++sceneLoads_;
    {
        ConstructionScope scope(*this);
        // A builder that fails is logged and leaves what it had built; the load still counts and
        // onSceneLoaded is still called.
        guarded("scene " + std::to_string(index),
                [&] { scenes_[static_cast<size_t>(index)](*this); });
    }
    if (onSceneLoaded) onSceneLoaded(index);
}

void World::runSystems(System::Phase p, double dt) {
    // A system may be created while another steps (the first tween made by a pointer handler):
    // walk by index, and leave the new one for its phase in a later frame.
    size_t n = systemOrder_.size();
    for (size_t i = 0; i < n; ++i)
        if (systemOrder_[i]->phase() == p) systemOrder_[i]->step(*this, dt);
}

const MethodEntry* World::findMethod(const Component& c, std::string_view name) {
    for (auto& e : c.methods())
        if (e.name == name) return &e;
    return nullptr;
}

bool World::invokeByName(Component& c, std::string_view method) {
    const MethodEntry* e = findMethod(c, method);
    if (!e || !e->call) {
        reportUnknownName(c.className(), method);
        return false;
    }
    // False therefore means either an unknown name or a call that threw.
    return runHook(c, method, [&] { e->call(c); });
}

void World::reportUnknownName(std::string_view cls, std::string_view method) {
    ++nameErrors_;
    log::error("Unknown method " + std::string(cls) + "." + std::string(method));
}

bool World::guarded(std::string_view what, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const MissingReference& e) {
        log::error(std::string(what) + " abandoned: " + e.what());
    } catch (const std::exception& e) {
        log::error(std::string(what) + " failed: " + e.what());
    }
    return false;
}

void World::notifyPause(bool paused) {
    // A copy, since a handler may add components; those are not told this time. The handle is
    // tested before the component pointer is used, which is valid only while its object lives.
    auto comps = allComponents_;
    for (auto& entry : comps) {
        Component* c = entry.second;
        if (entry.first.get() && c->isActiveAndEnabled())
            runHook(*c, "onApplicationPause", [&] { c->onApplicationPause(paused); });
    }
}

void World::notifyQuit() {
    auto comps = allComponents_;
    for (auto& entry : comps) {
        Component* c = entry.second;
        if (entry.first.get() && c->isActiveAndEnabled())
            runHook(*c, "onApplicationQuit", [&] { c->onApplicationQuit(); });
    }
}

void World::step(double dt) {
    ++frame_;
    dt_ = dt;
    // Moved on before any phase, so the whole frame sees one time.
    time_ += dt;

    runSystems(System::Phase::Input, dt);

    // pending starts: only what existed when the phase began
    {
        size_t n = pendingStart_.size();
        for (size_t i = 0; i < n; ++i) {
            Stepped& entry = pendingStart_[i];
            if (knownInactive(entry)) continue;
            GameObject* o = local(entry.object);
            Component* c = entry.comp;
            if (!o || !activeNow(entry, *o) || c->started_ || o->destroyed_ || !c->enabled_)
                continue;
            // start never comes before wake; the entry stays and is tried again next frame.
            if (!c->woke_) continue;
            c->started_ = true;
            // A start may add entries: `entry` is not used after it.
            runHook(*c, "start", [c] { c->start(); });
        }
        // Components that are disabled or inactive keep their entry, so start runs in the first
        // frame in which they are ready.
        std::erase_if(pendingStart_, [this](const Stepped& e) {
            return !knownInactive(e) && (!local(e.object) || e.comp->started_);
        });
    }

    // update
    {
        // Counted up front, so components added by an update wait for the next frame.
        size_t n = updaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Stepped& entry = updaters_[i];
            if (knownInactive(entry)) continue;
            GameObject* o = local(entry.object);
            Component* c = entry.comp;
            // Requires started_, so update never runs before start.
            if (!o || !activeNow(entry, *o) || !c->started_ || !c->enabled_ || o->destroyed_)
                continue;
            // As guarded(), with the label made only for a failure: this runs for every
            // component every frame. An update may add entries: `entry` is not used after.
            try {
                c->update();
            } catch (const MissingReference& e) {
                log::error(label(*c, "update") + " abandoned: " + e.what());
            } catch (const std::exception& e) {
                log::error(label(*c, "update") + " failed: " + e.what());
            }
        }
    }

    // delayed calls, in order of due time; each re-checked just before it fires
    {
        std::vector<Delayed*> due;
        size_t n = delayed_.size();
        for (size_t i = 0; i < n; ++i) {
            Delayed* d = delayed_[i].get();
            // 0.3f is about 0.300000012 as a double, so at time 0.3 the call would miss its frame
            // by 1.2e-8 without the epsilon.
            if (!d->cancelled && time_ + kTimeEpsilon >= d->due && local(d->owner))
                due.push_back(d);
        }
        // Stable, so calls due at the same time fire in the order they were made.
        std::stable_sort(due.begin(), due.end(),
                         [](Delayed* a, Delayed* b) { return a->due < b->due; });
        for (Delayed* d : due) {
            if (d->cancelled || !d->owner.get()) continue;
            if (d->rate > 0) {
                // Counted from the due time, not from now, so the rhythm does not drift: due at
                // 1.0 with rate 0.5 and fired at 1.02, it is next due at 1.5. It fires at most
                // once a frame, so after a long frame it catches up one call per frame.
                d->due += d->rate;
            } else {
                // Flagged before the call, so isInvoking is false inside the method unless it
                // schedules itself again.
                d->cancelled = true;
            }
            invokeByName(*d->comp, d->method);
        }
        // Erased only now, because `due` holds pointers to these entries.
        std::erase_if(delayed_, [this](auto& d) { return d->cancelled || !local(d->owner); });
    }

    // timed sequences
    {
        size_t n = sequences_.size();
        for (size_t i = 0; i < n; ++i) {
            Running& r = *sequences_[i];
            if (r.dead || !r.h || r.running) continue;
            // A sequence that suspended in this frame waits for the next one, even when its time
            // is already up.
            if (frame_ <= r.suspendedFrame || time_ + kTimeEpsilon < r.wakeAt) continue;
            resumeSequence(r);
        }
    }

    runSystems(System::Phase::Tweens, dt);

    // end of frame: free destroyed objects, then serve a scene load
    releaseSome();
    // Repeats because an onDestroy hook may destroy more objects, which land in the emptied queue.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : queue)
            if (h.get()) freeObject(h.index_);
    }
    if (pendingScene_ >= 0) serveSceneLoad();

    std::erase_if(sequences_, [](auto& r) {
        if (r->dead && !r->running) {
            // Reached by sequences that were stopped while waiting and so never got back to
            // resumeSequence.
            if (r->h) r->h.destroy();
            return true;
        }
        return false;
    });
    // The lists are swept only after something was freed; until then, loops skip entries whose
    // object is gone.
    if (freedSinceCompaction_) {
        freedSinceCompaction_ = false;
        // Handles of this world: looked up here, not through the registry of worlds.
        std::erase_if(allComponents_, [this](auto& e) { return !local(e.first); });
        std::erase_if(updaters_, [this](const Stepped& e) { return !local(e.object); });
        for (auto& [t, list] : byType_)
            std::erase_if(list, [this](auto& e) { return !local(e.first); });
        std::erase_if(creationOrder_, [this](auto& h) { return !local(h); });
    }

    // Comes after the scene load, so late systems already see the new scene.
    runSystems(System::Phase::Late, dt);
}

}  // namespace wyr
