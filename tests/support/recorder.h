/*
 * Each hook appends the object's id and a suffix to one process-wide list, so the order of calls
 * across several components reads as a single sequence. The list outlives a test, so one that
 * compares it whole must start by clearing it.
 */
#pragma once
// A component that records its lifecycle calls into a shared trace, for runtime tests.
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace testsupport {

inline std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

class Recorder : public wyr::Component {
    WYR_CLASS(Recorder)
  public:
    std::string id = "r";
    int updates = 0;
    int pings = 0;
    bool destroySelfOnWake = false;
    void ping() {
        ++pings;
        trace().push_back(id + ".ping");
    }
    // Never finishes by itself: it logs before each wait, so the trace gains one entry every time
    // it is resumed.
    wyr::Sequence countFrames() {
        for (;;) {
            trace().push_back(id + ".seq");
            co_await wyr::NextFrame{};
        }
    }

  protected:
    void wake() override {
        trace().push_back(id + ".wake");
        // The wake entry is already in the trace by now, so it shows up even for an object that
        // destroys itself here.
        if (destroySelfOnWake) world().destroy(gameObject());
    }
    void onEnable() override { trace().push_back(id + ".enable"); }
    void start() override { trace().push_back(id + ".start"); }
    void update() override {
        ++updates;
        trace().push_back(id + ".update");
    }
    void onDisable() override { trace().push_back(id + ".disable"); }
    void onDestroy() override { trace().push_back(id + ".destroy"); }
};

inline WYR_METHODS(Recorder, WYR_M(ping), WYR_M(countFrames))

}  // namespace testsupport
