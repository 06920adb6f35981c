// One frame of a busy world (1,000 objects with a per-frame hook, 500 running tweens, 200 pending
// delayed calls) beside an empty world measured in the same run, in microseconds per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace {

class Spinner : public wyr::Component {
    WYR_CLASS(Spinner)
  public:
    float speed = 30;
    int fired = 0;
    void Tick() { ++fired; }

  protected:
    void update() override {
        gameObject().localEulerAngles.z += speed * static_cast<float>(world().deltaTime());
    }
};
WYR_METHODS(Spinner, WYR_M(Tick))

constexpr double kDt = 1.0 / 60;

void populate(wyr::World& w) {
    wyr::GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        wyr::GameObject& o = w.createObject("o" + std::to_string(i), &canvas);
        o.localPosition = {static_cast<float>(i % 40) * 25, static_cast<float>(i / 40) * 25, 0};
        spinners.push_back(&o.addComponent<Spinner>());
    }
    for (int i = 0; i < 500; ++i) {
        wyr::GameObject& o = spinners[static_cast<size_t>(i)]->gameObject();
        // Long tweens so all 500 keep running for the whole measurement.
        wyr::tweenLocalPosition(o, {500, 500, 0}, 1e6f).ease(wyr::Ease::InOutQuad);
    }
    for (int i = 0; i < 200; ++i) spinners[static_cast<size_t>(i)]->invoke("Tick", 1e6);
}

// Median of per-frame wall times over `frames` frames, in microseconds.
double measure(wyr::World& w, int frames) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        w.step(kDt);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    wyr::World empty;
    for (int i = 0; i < 60; ++i) empty.step(kDt);
    double emptyUs = measure(empty, frames);

    wyr::World busy;
    populate(busy);
    for (int i = 0; i < 60; ++i) busy.step(kDt);  // warm up: starts run, caches settle
    double busyUs = measure(busy, frames);
    size_t tweens = busy.system<wyr::TweenEngine>().activeCount();

    std::printf("runtime frame (median of %d frames)\n", frames);
    std::printf("  empty world                                   %8.2f us\n", emptyUs);
    std::printf("  1000 hooks + %zu tweens + 200 delayed calls   %8.2f us\n", tweens, busyUs);
    std::printf("  busy / empty                                  %8.1fx\n",
                busyUs / std::max(emptyUs, 0.001));
    std::printf("  target: busy frame under 200 us -> %s\n", busyUs < 200 ? "met" : "NOT met");
    return 0;
}
