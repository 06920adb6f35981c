#pragma once
// A small question scene (index 1) with the analytics hub, the ad manager, a question controller,
// a level bar and a level-end panel over the real local services (event log in a temp dir,
// house ads, local attribution and analytics) and the shipped settings. Scene 3 stands for the
// map and only counts its loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "online/ExampleGUI.h"
#include "online/GameAnalyticsStarter.h"
#include "online/TevoDemoScript.h"
#include "platform/ui/ui.h"
#include "questions/LevelBar.h"
#include "questions/QuestionManager.h"
#include "questions/endLevelPanelScript.h"
#include "scenes/OnlineServices.h"
#include "support/local_services.h"

namespace otest {

using namespace wyr;
using namespace wyr::services;
namespace fs = std::filesystem;
using json = nlohmann::json;

// What the scene carries; tests switch parts off to see the rest still run.
struct Parts {
    bool hub = true;
    bool ads = true;
    bool questions = true;  // question controller and level bar
    bool panel = true;
    int questionPerLevel = 3;  // as the scene configures the controller
};

class OnlineScene : public testsupport::LocalServicesTest {
  protected:
    OnlineScene() : LocalServicesTest("wyr-online") {}

    Parts parts;

    Ref<ExampleGUI> hub;
    Ref<TevoDemoScript> ads;
    Ref<QuestionManager> qm;
    Ref<LevelBar> bar;
    Ref<endLevelPanelScript> panel;
    Ref<Text> debugText;
    Ref<Image> progress;

    void SetUp() override {
        LocalServicesTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(settings.find("attribution.tokens.adInterRevenue"));
    }

    void remoteConfig(const std::string& text) {
        std::ofstream(dir.path / "remote-config.json") << text;
    }

    // Makes the services, then loads the scene with question `question`; its starts run in the
    // first frame.
    void load(int question = 1) {
        startServices();
        World& w = host.world();
        host.store().setInt("level", 1);
        host.store().setInt("question", question);
        w.setScenes({[](World&) {}, [this](World& world) { build(world); }, [](World&) {},
                     [this](World&) { ++mapLoads; }});
        w.loadSceneNow(1);
        host.frame();
    }

    void loadRewarded() {
        ads->LoadRewardedVideo();
        host.advance(0.6);
        ASSERT_TRUE(network->isRewardedVideoReady());
    }

    std::vector<json> revenue() const {
        std::vector<json> out;
        for (auto& e : logged("attribution", "event"))
            if (e.contains("revenue")) out.push_back(e);
        return out;
    }

    std::string token(const std::string& role) const {
        return settings.get("attribution.tokens." + role);
    }

  private:
    GameObject& box(World& w, GameObject* parent, const char* name) {
        GameObject& o = w.createObject(name, parent);
        o.size = {200, 100};
        return o;
    }

    void build(World& w) {
        GameObject& canvas = createCanvas(w, "Canvas", 0);
        if (parts.hub) {
            GameObject& o = box(w, &canvas, "Analytics");
            hub = &o.addComponent<ExampleGUI>();
            o.addComponent<GameAnalyticsStarter>();
        }
        if (parts.ads) {
            GameObject& o = box(w, &canvas, "Ads");
            ads = &o.addComponent<TevoDemoScript>();
            GameObject& label = box(w, &o, "DebugText");
            debugText = &label.addComponent<Text>();
            ads->debugText = debugText;
            scenes::bindQuestionAdRatio(*ads);
        }
        if (parts.questions) {
            GameObject& barObject = box(w, &canvas, "LevelBar");
            GameObject& caption = box(w, &barObject, "LevelText");
            GameObject& fill = box(w, &barObject, "Progress");
            progress = &fill.addComponent<Image>();
            progress->fillMethod = FillMethod::Horizontal;
            bar = &barObject.addComponent<LevelBar>();
            bar->levelText = &caption.addComponent<Text>();
            bar->progressImage = progress;
            // The controller's own start (catalogue, screen) is not under test here.
            GameObject& o = box(w, &canvas, "QuestionManager");
            qm = &o.addComponent<QuestionManager>();
            qm->questionPerLevel = parts.questionPerLevel;
            qm->levelBar = barObject.handle();
            qm->setEnabled(false);
        }
        if (parts.panel) {
            GameObject& o = box(w, &canvas, "EndLevelPanel");
            panel = &o.addComponent<endLevelPanelScript>();
            panel->unlockedContent = {"Card 0", "Card 1"};
            panel->locakedContent = {"Locked 0", "Locked 1"};
            panel->lockedPanel = box(w, &o, "Locked").handle();
            GameObject& unlocked = box(w, &o, "Unlocked");
            unlocked.setActive(false);
            panel->unlockedPanel = unlocked.handle();
            GameObject& flash = box(w, &o, "Flash");
            flash.setActive(false);
            panel->unlockEffect = flash.handle();
            GameObject& rewarded = box(w, &o, "RewardedButton");
            rewarded.addComponent<Button>();
            panel->rewardedButton = rewarded.handle();
            GameObject& coin = box(w, &o, "CoinButton");
            coin.addComponent<Button>();
            panel->coinButton = coin.handle();
        }
    }
};

}  // namespace otest
