#pragma once
// Headless host: a world on the manual clock at a fixed frame rate, a simulated pointer, object
// finders, the captured log and an in-memory store. Tests use it for every scene; the app's
// scripted QA runs drive the same host.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/world.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/pointer.h"

namespace wyr {

class TestHost {
  public:
    static constexpr double kFrameRate = 60.0;

    // With no store given, an in-memory one is used.
    explicit TestHost(uint64_t seed = 1, std::unique_ptr<KeyValueStore> store = nullptr);
    virtual ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    World& world() { return *world_; }
    KeyValueStore& store() { return *store_; }
    LogCapture& log() { return log_; }
    PointerRouter& pointer() { return world_->system<PointerRouter>(); }

    // QA runs: before each frame, wait (in real time, up to `limit`) until no statistics store
    // request is in flight, so the script's clock cannot run ahead of the store. When the limit
    // is hit the frame goes on, with one warning line.
    void waitForStoreRequests(std::chrono::milliseconds limit) { storeWait_ = limit; }

    // Runs frames of 1/60 s until `seconds` have passed (at least one frame when seconds > 0).
    void advance(double seconds);
    void frame();
    int framesFor(double seconds) const;

    // Pointer at canvas points (origin at the centre, y up) or at a named object's centre.
    void press(Vec2 p);
    void move(Vec2 p);
    void release();
    void tap(Vec2 p);                 // press, one frame, release, one frame
    bool tap(std::string_view name);  // false when no active object has that name
    void drag(Vec2 from, Vec2 to, double seconds, bool releaseAtEnd = true);
    bool dragObject(std::string_view name, Vec2 to, double seconds);
    Vec2 centerOf(std::string_view name);  // throws MissingReference when absent

    // Active objects by name or path ("Panel/Card/Text").
    GameObject* find(std::string_view nameOrPath) { return world_->findObject(nameOrPath); }
    template <class T>
    T* findComponent(std::string_view nameOrPath) {
        GameObject* o = find(nameOrPath);
        return o ? o->getComponent<T>() : nullptr;
    }

  private:
    void settleStoreRequests();
    std::chrono::milliseconds storeWait_{0};
    std::unique_ptr<KeyValueStore> store_;
    LogCapture log_;
    std::unique_ptr<World> world_;
};

}  // namespace wyr
