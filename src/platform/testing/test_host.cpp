/*
 * Drives a world by hand, one fixed frame at a time, with a simulated pointer. Every pointer
 * action changes the pointer and then runs a frame, so the world sees each press, move and release
 * separately. All of them pass through frame(), which may first wait for store requests.
 */
#include "platform/testing/test_host.h"

#include <cmath>
#include <string>
#include <thread>

#include "platform/remote_db/remote_db.h"

namespace wyr {

TestHost::TestHost(uint64_t seed, std::unique_ptr<KeyValueStore> store)
    : store_(store ? std::move(store) : std::make_unique<MemoryStore>()),
      world_(std::make_unique<World>()) {
    world_->random().seed(seed);
    // The world gets a plain pointer while the host keeps ownership. `world_` is declared after
    // `store_`, so it is destroyed first and the pointer outlives its use.
    world_->setService<KeyValueStore>(store_.get());
    world_->system<PointerRouter>();
}

TestHost::~TestHost() = default;

int TestHost::framesFor(double seconds) const {
    if (seconds <= 0) return 0;
    // Rounds up: 0.051 s is 3.06 frames and gives 4. The small subtraction stops a product just
    // above a whole number from adding a frame.
    return std::max(1, static_cast<int>(std::ceil(seconds * kFrameRate - 1e-6)));
}

void TestHost::settleStoreRequests() {
    if (storeWait_.count() <= 0 || remote_db::requestsInFlight() == 0) return;
    // The limit starts afresh for each frame, so a stuck request can delay every one of them.
    const auto until = std::chrono::steady_clock::now() + storeWait_;
    while (remote_db::requestsInFlight() > 0) {
        if (std::chrono::steady_clock::now() >= until) {
            log::warning("QA clock: " + std::to_string(remote_db::requestsInFlight()) +
                         " statistics store request(s) still in flight after " +
                         std::to_string(storeWait_.count()) +
                         " ms of real time; the clock goes on without them");
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void TestHost::frame() {
    settleStoreRequests();
    world_->step(1.0 / kFrameRate);
}

void TestHost::advance(double seconds) {
    for (int i = framesFor(seconds); i > 0; --i) frame();
}

void TestHost::press(Vec2 p) {
    pointer().press(p);
    frame();
}

void TestHost::move(Vec2 p) {
    pointer().move(p);
    frame();
}

void TestHost::release() {
    pointer().release();
    frame();
}

void TestHost::tap(Vec2 p) {
    press(p);
    pointer().release(p);
    frame();
}

bool TestHost::tap(std::string_view name) {
    GameObject* o = find(name);
    if (!o) return false;
    tap(canvasPointOf(*o));
    return true;
}

void TestHost::drag(Vec2 from, Vec2 to, double seconds, bool releaseAtEnd) {
    press(from);
    // Half a second makes 30 moves, 32 frames with the press and release.
    int n = std::max(1, framesFor(seconds));
    for (int i = 1; i <= n; ++i) {
        float t = static_cast<float>(i) / n;
        move(from + (to - from) * t);
    }
    if (releaseAtEnd) {
        pointer().release(to);
        frame();
    }
}

bool TestHost::dragObject(std::string_view name, Vec2 to, double seconds) {
    GameObject* o = find(name);
    if (!o) return false;
    drag(canvasPointOf(*o), to, seconds);
    return true;
}

Vec2 TestHost::centerOf(std::string_view name) {
    GameObject* o = find(name);
    // Throws because a default point would pass for the canvas centre.
    if (!o) throw MissingReference("no active object named " + std::string(name));
    return canvasPointOf(*o);
}

}  // namespace wyr
