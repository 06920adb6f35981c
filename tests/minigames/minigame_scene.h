#pragma once
// A mini-game scene test bed: the real local services (event log in a temp dir, house ads,
// local attribution and game analytics, the shipped settings) and a scene list whose slot 4 is
// built by the test (usually on scenes::buildMiniGameScene). Scene 3 stands for the map and
// counts its loads; scene 4 counts its builds (replay reloads it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/settings.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/attribution.h"
#include "platform/services/local_analytics.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"

namespace mgtest {

using namespace wyr;
using namespace wyr::services;
namespace fs = std::filesystem;
using json = nlohmann::json;

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/wyr-minigame-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

class MiniGameSceneTest : public ::testing::Test {
  protected:
    TempDir dir;
    Settings settings;
    HouseAdSettings house;
    std::unique_ptr<EventLog> events;
    std::unique_ptr<LocalGameAnalytics> analytics;
    std::unique_ptr<LocalAttribution> attribution;
    std::unique_ptr<HouseAdMediation> network;
    TestHost host;  // after the services: the world goes first

    std::function<void(World&)> buildScene4;
    int mapLoads = 0;
    int scene4Builds = 0;

    void SetUp() override {
        ASSERT_TRUE(settings.loadFile(assetPath("data/settings.json")));
        house.remoteConfigPath = (dir.path / "remote-config.json").string();
    }
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }

    // Makes the services and loads scene 4; its starts run in the first frame.
    void load() {
        events = std::make_unique<EventLog>((dir.path / "events.jsonl").string());
        analytics = std::make_unique<LocalGameAnalytics>(*events);
        attribution = std::make_unique<LocalAttribution>(*events, dir.path.string());
        network = std::make_unique<HouseAdMediation>(*events, house);
        World& w = host.world();
        w.setService<Settings>(&settings);
        w.setService<GameAnalytics>(analytics.get());
        w.setService<Attribution>(attribution.get());
        w.setService<AdMediation>(network.get());
        w.system<ServicesSystem>();
        auto empty = [](World&) {};
        w.setScenes({empty, empty, empty, [this](World&) { ++mapLoads; },
                     [this](World& world) {
                         ++scene4Builds;
                         buildScene4(world);
                     }});
        w.loadSceneNow(4);
        host.frame();
    }

    // Past the ad network's start-up (0.1 s) and the first fills (0.5 s).
    void settle() { host.advance(1.0); }

    bool onMap() { return mapLoads > 0 && host.world().activeSceneIndex() == 3; }
    int money() { return host.store().getInt("money"); }

    std::vector<json> logged(const std::string& service = {}, const std::string& type = {}) const {
        std::vector<json> out;
        std::ifstream in(dir.path / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (!service.empty() && j.value("service", "") != service) continue;
            if (!type.empty() && j.value("type", "") != type) continue;
            out.push_back(j);
        }
        return out;
    }
    int tokenCount(const std::string& role) const {
        const std::string t = settings.get("attribution.tokens." + role);
        int n = 0;
        for (auto& e : logged("attribution", "event")) n += e.value("token", "") == t;
        return n;
    }
};

}  // namespace mgtest
