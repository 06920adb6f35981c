#pragma once
// Generic singleton bases. `Singleton<T>` is one per scene; `Singleton2<T>` is one per run and
// survives scene loads. `Instance` never returns null: it finds the scene's object or makes one
// named after the class. A registered instance whose object is gone (or going) reads as absent.
#include "platform/engine/world.h"

template <class T>
class Singleton : public wyr::Component {
  public:
    static T* Instance() {
        if (T* t = registered()) return t;
        wyr::World& w = wyr::World::currentOrThrow();
        if (T* found = w.findObjectOfType<T>()) {
            _instance = found;
            return found;
        }
        wyr::GameObject& o = w.createObject(std::string(T::kClassName));
        T& made = o.addComponent<T>();
        _instance = &made;
        return &made;
    }
    // The registered instance without creating one (null when absent).
    static T* registered() {
        T* t = _instance.get();
        return t && !t->gameObject().isDestroyed() ? t : nullptr;
    }

  protected:
    // Registers this instance, or removes a duplicate's whole object. Returns false for a
    // duplicate.
    bool registerOrDestroy() {
        T* current = registered();
        if (current && current != static_cast<T*>(this)) {
            world().destroy(gameObject());
            return false;
        }
        _instance = static_cast<T*>(this);
        return true;
    }
    void wake() override { registerOrDestroy(); }

    static inline wyr::Ref<T> _instance;
};

template <class T>
class Singleton2 : public Singleton<T> {
  protected:
    void wake() override {
        if (this->registerOrDestroy()) this->world().markPersistent(this->gameObject());
    }
};
