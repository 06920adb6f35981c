#pragma once
// A mini-game scene test bed: the real local services (event log in a temp dir, house ads,
// local attribution and game analytics, the shipped settings) and a scene list whose slot 4 is
// built by the test (usually on scenes::buildMiniGameScene). Scene 3 stands for the map and
// counts its loads; scene 4 counts its builds (replay reloads it).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "support/local_services.h"

namespace mgtest {

using namespace wyr;
using namespace wyr::services;
namespace fs = std::filesystem;
using json = nlohmann::json;

class MiniGameSceneTest : public testsupport::LocalServicesTest {
  protected:
    MiniGameSceneTest() : LocalServicesTest("wyr-minigame") {}

    std::function<void(World&)> buildScene4;
    int scene4Builds = 0;

    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }

    // Makes the services and loads scene 4; its starts run in the first frame.
    void load() {
        startServices();
        World& w = host.world();
        auto empty = [](World&) {};
        w.setScenes({empty, empty, empty, [this](World&) { ++mapLoads; },
                     [this](World& world) {
                         ++scene4Builds;
                         buildScene4(world);
                     }});
        w.loadSceneNow(4);
        host.frame();
    }

    int money() { return host.store().getInt("money"); }

    int tokenCount(const std::string& role) const {
        const std::string t = settings.get("attribution.tokens." + role);
        int n = 0;
        for (auto& e : logged("attribution", "event")) n += e.value("token", "") == t;
        return n;
    }
};

}  // namespace mgtest
