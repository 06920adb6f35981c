#pragma once
// The runtime: a world of objects with components, generation-checked handles, the frame loop,
// scenes, delayed calls and timed sequences. See DESIGN.md "Runtime rules" for the contract.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/sequence.h"

namespace wyr {

class World;
class GameObject;
class Component;

// Thrown when code reaches through an absent reference; the runtime catches it per handler
// invocation, logs an error naming the handler and goes on.
class MissingReference : public std::runtime_error {
  public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// A slot index plus a generation; tests false once the object is freed, also after slot reuse.
class ObjectHandle {
  public:
    ObjectHandle() = default;
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    GameObject* operator->() const;  // throws MissingReference when absent
    GameObject& operator*() const { return *operator->(); }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;

  private:
    friend class World;
    ObjectHandle(uint32_t world, uint32_t index, uint32_t gen)
        : world_(world), index_(index), gen_(gen) {}
    uint32_t world_ = 0, index_ = 0, gen_ = 0;
};

// A reference to a component: valid while its object lives.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* c);  // NOLINT: implicit from a live component (or nullptr)
    T* get() const { return owner_ ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        if (T* p = get()) return p;
        throw MissingReference(std::string("missing ") + T::kClassName.data());
    }
    T& operator*() const { return *operator->(); }
    GameObject* object() const { return owner_.get(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

  private:
    ObjectHandle owner_;
    T* ptr_ = nullptr;
};

// ---- named methods: one table per class, used by delayed calls, sequences and bindings ----
struct MethodEntry {
    std::string_view name;
    std::function<void(Component&)> call;          // plain method
    std::function<Sequence(Component&)> sequence;  // method returning a timed sequence
};
using MethodTable = std::vector<MethodEntry>;

template <class T>
MethodEntry namedMethod(std::string_view n, void (T::*f)()) {
    return {n, [f](Component& c) { (static_cast<T&>(c).*f)(); }, {}};
}
template <class T>
MethodEntry namedMethod(std::string_view n, Sequence (T::*f)()) {
    return {n, {}, [f](Component& c) { return (static_cast<T&>(c).*f)(); }};
}

// The naming part shared by the two class macros below.
#define WYR_CLASS_NAME(Class)                              \
  public:                                                  \
    using Self = Class;                                    \
    static constexpr std::string_view kClassName = #Class; \
    std::string_view className() const override {          \
        return kClassName;                                 \
    }

// In a component class body: names the class for look-ups and error lines.
#define WYR_CLASS(Class)                                \
    WYR_CLASS_NAME(Class)                               \
    const ::wyr::MethodTable& methods() const override; \
                                                        \
  private:

// A component without named methods, all in the class body (tests, small helpers).
#define WYR_CLASS_NO_METHODS(Class)                      \
    WYR_CLASS_NAME(Class)                                \
    const ::wyr::MethodTable& methods() const override { \
        static const ::wyr::MethodTable table;           \
        return table;                                    \
    }                                                    \
                                                         \
  private:

// In the class's .cpp: the named methods, e.g. WYR_METHODS(Foo, WYR_M(open), WYR_M(close))
#define WYR_M(m) ::wyr::namedMethod(#m, &Self::m)
#define WYR_METHODS(Class, ...)                             \
    const ::wyr::MethodTable& Class::methods() const {      \
        using Self = Class;                                 \
        static const ::wyr::MethodTable table{__VA_ARGS__}; \
        return table;                                       \
    }
#define WYR_NO_METHODS(Class)                          \
    const ::wyr::MethodTable& Class::methods() const { \
        static const ::wyr::MethodTable table;         \
        return table;                                  \
    }

class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual std::string_view className() const = 0;
    virtual const MethodTable& methods() const = 0;

    GameObject& gameObject() const { return *object_; }
    World& world() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Delayed calls by method name: keep firing while the object is inactive, end with it.
    void invoke(std::string_view method, double delay);
    void invokeRepeating(std::string_view method, double delay, double rate);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Timed sequences hosted by this component; they end when its object is deactivated or
    // destroyed. The first step runs at once. Returns false if not started.
    bool startSequence(Sequence seq, std::string name = {});
    bool startSequence(std::string_view method);
    void stopSequence(std::string_view name);
    void stopAllSequences();

    // Calls a plain named method now (error line if unknown).
    bool callMethod(std::string_view method);

  protected:
    Component() = default;

    // Lifecycle hooks; see DESIGN.md for their order.
    virtual void wake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}

  private:
    friend class World;
    friend class GameObject;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool woke_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool updates_ = true;         // false: its class keeps the empty update (left out of the loop)
    uint64_t id_ = 0;             // creation order
};

class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    ObjectHandle handle() const { return handle_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    std::string tag;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool isDestroyed() const { return destroyed_; }
    bool persistent() const;

    // hierarchy
    GameObject* parent() const;  // below World: a look-up in this object's own world
    void setParent(GameObject* p, bool worldPositionStays = false);
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const;  // throws MissingReference when out of range
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsLastSibling();
    GameObject* find(std::string_view path) const;  // "A/B" below this object, active or not
    std::string path() const;

    // transform (positions in parent units; the canvas root scales canvas units to world units)
    Vec3 localPosition;
    Vec3 localEulerAngles;  // degrees
    Vec3 localScale{1, 1, 1};
    Affine2 localMatrix() const {
        return Affine2::trs(localPosition.xy(), localEulerAngles.z, localScale.xy());
    }
    Affine2 worldMatrix() const;
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float worldRotationZ() const;

    // rect data for UI elements: anchored position = local x/y (anchors at the parent's centre)
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    // Non-zero: this object and everything under it draw within +-reach of its origin (its own
    // local units), so a renderer can leave the whole subtree out when that box is out of view.
    Vec2 drawReach{0, 0};
    Vec2 anchoredPosition() const { return localPosition.xy(); }
    void setAnchoredPosition(Vec2 p) {
        localPosition.x = p.x;
        localPosition.y = p.y;
    }

    // components
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent())
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Component;
    GameObject() = default;
    Component& attach(std::unique_ptr<Component> c, std::type_index type);

    World* world_ = nullptr;
    ObjectHandle handle_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    ObjectHandle parent_;
    std::vector<ObjectHandle> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A configurable list of calls raised in order (buttons, slider events, scene wiring). A call
// that fails is abandoned with an error line; the rest of the list still runs.
class SceneEvent {
  public:
    void add(std::function<void()> fn, std::string label = "event call");
    // Binds a named method of a component, resolved when raised (unknown names are errors).
    template <class T>
    void bind(T* target, std::string method);
    void invoke() const;
    void clear() { calls_.clear(); }
    size_t size() const { return calls_.size(); }

  private:
    struct Call {
        std::function<void()> fn;
        std::string label;
    };
    std::vector<Call> calls_;
};

template <class T>
class SceneEventOf {  // an event with one argument, e.g. a slider's value
  public:
    void add(std::function<void(T)> fn, std::string label = "event call") {
        calls_.push_back({std::move(fn), std::move(label)});
    }
    void invoke(T v) const;
    void clear() { calls_.clear(); }

  private:
    struct Call {
        std::function<void(T)> fn;
        std::string label;
    };
    std::vector<Call> calls_;
};

// Per-frame systems (input routing, tweens, layout) and host-owned services.
class System {
  public:
    enum class Phase { Input, Tweens, Late };
    virtual ~System() = default;
    virtual Phase phase() const = 0;
    virtual void step(World& world, double dt) = 0;
};

using SceneBuilder = std::function<void(World&)>;

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code reaches through static accessors (one per process at a time).
    static World* current();
    static World& currentOrThrow();

    // ---- objects ----
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // A template: a function that fills a fresh object (the object is created active under
    // `parent`; the builder may add children and components).
    using Template = std::function<void(GameObject&)>;
    GameObject& instantiate(const Template& tmpl, GameObject* parent = nullptr,
                            std::string name = {});
    void destroy(GameObject& obj);  // deferred: disabled now, freed at the end of the frame
    void markPersistent(GameObject& obj);
    GameObject* get(ObjectHandle h) const;

    template <class T>
    T* findObjectOfType() const;  // first active object with a T, in creation order
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    GameObject* findObject(std::string_view nameOrPath) const;  // active objects only
    std::vector<GameObject*> roots() const;                     // live roots in creation order
    size_t objectCount() const;
    // Components made so far (a count that only grows): what depends on the set of components
    // can look again only when it changed.
    uint64_t componentsMade() const { return nextComponentId_ - 1; }

    // Wakes of components added inside a scope run when the outermost scope ends, so builders
    // can configure fields (and add siblings) before any wake handler sees them.
    class ConstructionScope {
      public:
        explicit ConstructionScope(World& w) : w_(w) { ++w_.constructionDepth_; }
        ~ConstructionScope() { w_.endConstruction(); }
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;

      private:
        World& w_;
    };

    // ---- scenes ----
    void setScenes(std::vector<SceneBuilder> scenes) { scenes_ = std::move(scenes); }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    int activeSceneIndex() const { return activeScene_; }
    uint64_t sceneLoads() const { return sceneLoads_; }  // how many loads were served
    void loadScene(int index);                           // served at the end of the frame
    void loadSceneNow(int index);                        // for hosts: before the first frame
    std::function<void(int)> onSceneLoaded;              // host hook (QA trace)
    const std::vector<SceneBuilder>& scenes() const { return scenes_; }
    // The objects of scene `index` in this (scratch) world, no component woken, enabled or
    // started: for looking up what a scene draws before it is loaded. A builder that fails
    // leaves what it made so far, quietly.
    void buildSceneDry(int index);
    // A hint from the game: the player may soon go to scene `index` (hosts may prepare its art).
    void expectScene(int index) { expectedScenes_.push_back(index); }
    std::vector<int> takeExpectedScenes() { return std::exchange(expectedScenes_, {}); }

    // ---- time ----
    void step(double dt);  // one frame
    double time() const { return time_; }
    double deltaTime() const { return dt_; }
    uint64_t frameCount() const { return frame_; }
    Random& random() { return random_; }

    // ---- systems and services ----
    template <class T>
    T& system();  // created on first use, stepped in its phase
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void setService(T* s) {
        services_[std::type_index(typeid(T))] = s;
    }

    // ---- application notifications ----
    void notifyPause(bool paused);
    void notifyQuit();

    // Runs fn, logging and swallowing a failure as "<what> failed: <reason>".
    static bool guarded(std::string_view what, const std::function<void()>& fn);
    // Unknown method or sequence names seen (tests fail on them).
    int nameErrors() const { return nameErrors_; }
    void reportUnknownName(std::string_view cls, std::string_view method);

  private:
    friend class GameObject;
    friend class Component;
    friend class ObjectHandle;
    template <class T>
    friend class Ref;

    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t gen = 1;
    };
    // A handle known to be of this world, without finding the world by its serial: the parent
    // walks and the update loop run for every object every frame.
    GameObject* local(const ObjectHandle& h) const {
        if (h.gen_ == 0 || h.index_ >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index_];
        return s.gen == h.gen_ ? s.obj.get() : nullptr;
    }
    struct Delayed {
        ObjectHandle owner;
        Component* comp;
        std::string method;
        double due;
        double rate;  // <= 0: once
        uint64_t scheduledFrame;
        bool cancelled = false;
    };
    struct Running {
        ObjectHandle host;
        Component* hostComp;
        std::string name;
        Sequence::Handle h;
        double wakeAt = 0;
        uint64_t suspendedFrame = 0;
        bool dead = false;
        bool running = false;
    };

    void registerComponent(Component& c, std::type_index type);
    void endConstruction();
    void runWake(GameObject& o);
    void activate(GameObject& o);    // wake/enable the active subtree
    void deactivate(GameObject& o);  // disable the subtree, end its sequences
    void callEnable(Component& c);
    void callDisable(Component& c);
    void endSequencesOf(const GameObject& o);
    void markDestroyed(GameObject& o);
    void freeObject(uint32_t index);
    struct ChildrenNow {
        ChildrenNow(World& w, const GameObject& o);
        ~ChildrenNow();
        ChildrenNow(const ChildrenNow&) = delete;
        ChildrenNow& operator=(const ChildrenNow&) = delete;
        std::vector<ObjectHandle>* list;

      private:
        World& w_;
    };
    std::deque<std::vector<ObjectHandle>> walkBuffers_;  // by depth (a deque: they stay put)
    size_t walkDepth_ = 0;
    void resumeSequence(Running& r);
    void finishSequence(Running& r);
    void serveSceneLoad();
    void runSystems(System::Phase p, double dt);
    bool invokeByName(Component& c, std::string_view method);
    const MethodEntry* findMethod(const Component& c, std::string_view name);

    uint32_t serial_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectHandle> creationOrder_;
    // Keyed by the address of the type's name: one object per type in one program, and hashing
    // it costs nothing, where std::hash<std::type_index> hashes every letter of it (for every
    // component a scene makes).
    struct TypeHash {
        size_t operator()(const std::type_index& t) const noexcept {
            return std::hash<const void*>{}(t.name());
        }
    };
    std::unordered_map<std::type_index, std::vector<std::pair<ObjectHandle, Component*>>, TypeHash>
        byType_;
    std::vector<ObjectHandle> destroyQueue_;
    // An entry of the start or update loop, with its object's activeInHierarchy as last seen
    // at activation_ == seen. Every change that can turn an object's activeInHierarchy bumps
    // activation_, so in an unchanged world the many components under inactive objects (the
    // map's buttons' looks) are passed over without walking their parents.
    struct Stepped {
        ObjectHandle object;
        Component* comp;
        uint64_t seen = 0;
        bool active = false;
    };
    // Whether the entry's object is active in the hierarchy, as of now.
    bool activeNow(Stepped& e, const GameObject& o) {
        if (e.seen != activation_) {
            e.active = o.activeInHierarchy();
            e.seen = activation_;
        }
        return e.active;
    }
    bool knownInactive(const Stepped& e) const { return e.seen == activation_ && !e.active; }
    std::vector<Stepped> pendingStart_;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    std::vector<std::unique_ptr<Running>> sequences_;
    std::vector<SceneBuilder> scenes_;
    std::vector<int> expectedScenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    double time_ = 0, dt_ = 0;
    uint64_t frame_ = 0;
    uint64_t nextComponentId_ = 1;
    Random random_;
    std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
    std::vector<System*> systemOrder_;
    std::unordered_map<std::type_index, void*> services_;
    int nameErrors_ = 0;
    int constructionDepth_ = 0;
    uint64_t sceneLoads_ = 0;
    bool freedSinceCompaction_ = false;
    // Objects freed (hooks run, handles dead) whose memory goes over the next frames: a scene
    // change frees thousands at once, in the frame that builds the next scene.
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    void releaseSome();
    std::vector<std::pair<ObjectHandle, Component*>> wakeQueue_;
    std::vector<std::pair<ObjectHandle, Component*>> allComponents_;
    std::vector<Stepped> updaters_;  // those with an update of their own
    uint64_t activation_ = 1;        // bumped by every change of active flags or parents
};

inline GameObject* GameObject::parent() const {
    return world_ ? world_->local(parent_) : nullptr;
}

// ---------------- template implementations ----------------

template <class T>
Ref<T>::Ref(T* c) {
    if (c) {
        owner_ = c->gameObject().handle();
        ptr_ = c;
    }
}

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // A class that does not declare update (nor a base between it and Component) names
    // Component's own; one declared out of reach here counts as an update.
    if constexpr (requires { &T::update; })
        c->updates_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    return static_cast<T&>(attach(std::move(c), std::type_index(typeid(T))));
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (auto& h : children_)
        if (GameObject* ch = h.get())
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneEvent::bind(T* target, std::string method) {
    Ref<T> ref(target);
    std::string label = std::string(T::kClassName) + "." + method;
    add(
        [ref, method]() {
            T* t = ref.operator->();
            t->callMethod(method);
        },
        label);
}

template <class T>
void SceneEventOf<T>::invoke(T v) const {
    auto calls = calls_;
    for (auto& c : calls) World::guarded(c.label, [&] { c.fn(v); });
}

template <class T>
T* World::findObjectOfType() const {
    auto it = byType_.find(std::type_index(typeid(T)));
    if (it == byType_.end()) return nullptr;
    for (auto& [h, c] : it->second) {
        GameObject* o = h.get();
        if (o && !o->isDestroyed() && o->activeInHierarchy()) return static_cast<T*>(c);
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
    std::vector<T*> out;
    auto it = byType_.find(std::type_index(typeid(T)));
    if (it == byType_.end()) return out;
    for (auto& [h, c] : it->second) {
        GameObject* o = h.get();
        if (o && !o->isDestroyed() && o->activeInHierarchy()) out.push_back(static_cast<T*>(c));
    }
    return out;
}

template <class T>
T& World::system() {
    auto key = std::type_index(typeid(T));
    auto it = systems_.find(key);
    if (it == systems_.end()) {
        auto s = std::make_unique<T>();
        T* raw = s.get();
        systems_.emplace(key, std::move(s));
        systemOrder_.push_back(raw);
        return *raw;
    }
    return static_cast<T&>(*it->second);
}

}  // namespace wyr
