#pragma once
// The real local services a scene test runs over: the event log in a temp dir, house ads, local
// attribution and game analytics, and the shipped settings. A fixture derives from it, sets the
// world's scenes after startServices and reads back what the services logged.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/settings.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/attribution.h"
#include "platform/services/local_analytics.h"
#include "platform/testing/test_host.h"
#include "support/temp_dir.h"

namespace testsupport {

class LocalServicesTest : public ::testing::Test {
  protected:
    // `tempName` starts the name of the test's temp dir.
    explicit LocalServicesTest(const std::string& tempName) : dir(tempName) {}

    TempDir dir;
    wyr::Settings settings;
    wyr::services::HouseAdSettings house;
    bool withAttribution = true;
    bool withAdNetwork = true;

    std::unique_ptr<wyr::services::EventLog> events;
    std::unique_ptr<wyr::services::LocalGameAnalytics> analytics;
    std::unique_ptr<wyr::services::LocalAttribution> attribution;
    std::unique_ptr<wyr::services::HouseAdMediation> network;
    wyr::TestHost host;  // after the services: the world goes first

    int mapLoads = 0;  // counted by the fixture's stand-in for the map (scene 3)

    void SetUp() override {
        ASSERT_TRUE(settings.loadFile(wyr::assetPath("data/settings.json")));
        house.remoteConfigPath = (dir.path / "remote-config.json").string();
    }

    // Makes the services (attribution and the ad network unless switched off) and hands them to
    // the world.
    void startServices() {
        using namespace wyr::services;
        events = std::make_unique<EventLog>((dir.path / "events.jsonl").string());
        analytics = std::make_unique<LocalGameAnalytics>(*events);
        wyr::World& w = host.world();
        w.setService<wyr::Settings>(&settings);
        w.setService<GameAnalytics>(analytics.get());
        if (withAttribution) {
            attribution = std::make_unique<LocalAttribution>(*events, dir.path.string());
            w.setService<Attribution>(attribution.get());
        }
        if (withAdNetwork) {
            network = std::make_unique<HouseAdMediation>(*events, house);
            w.setService<AdMediation>(network.get());
        }
        w.system<ServicesSystem>();
    }

    // Past the ad network's start-up (0.1 s) and the first fills (0.5 s).
    void settle() { host.advance(1.0); }

    bool onMap() { return mapLoads > 0 && host.world().activeSceneIndex() == 3; }

    // Lines of the event log, optionally only those of one service and type.
    std::vector<nlohmann::json> logged(const std::string& service = {},
                                       const std::string& type = {}) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir.path / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (!service.empty() && j.value("service", "") != service) continue;
            if (!type.empty() && j.value("type", "") != type) continue;
            out.push_back(j);
        }
        return out;
    }
};

}  // namespace testsupport
