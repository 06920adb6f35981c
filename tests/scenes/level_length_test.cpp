// A remote "Question-Ad Ratio" other than 3 through the real scenes and the house ad network: the
// saved level, the caption, the bar, the level-end panel and the map all count levels of that many
// questions. (The default of 3 is what every other scene test plays.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/assets.h"
#include "platform/engine/settings.h"
#include "platform/remote_db/remote_db.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/event_log.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/Content.h"
#include "scenes/SceneList.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace rdb = wyr::remote_db;
using namespace wyr;

class LevelLengthTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        rdb::Settings stats;
        stats.stats = "sqlite:" + (dir_.path / "stats.sqlite").string();
        ASSERT_FALSE(rdb::configure(stats));
        ASSERT_TRUE(settings_.loadFile(assetPath("data/settings.json")));
        std::ofstream(dir_.path / "remote.json")
            << R"({"Question-Ad Ratio": ")" << GetParam() << R"("})";
        services::HouseAdSettings house;
        house.remoteConfigPath = (dir_.path / "remote.json").string();
        events_ = std::make_unique<services::EventLog>((dir_.path / "events.jsonl").string());
        ads_ = std::make_unique<services::HouseAdMediation>(*events_, house);
        host_ = std::make_unique<TestHost>();
        World& w = host_->world();
        w.setService<Settings>(&settings_);
        w.setService<services::AdMediation>(ads_.get());
        w.system<services::ServicesSystem>();
        w.setScenes(scenes::sceneList());
    }
    void TearDown() override {
        EXPECT_EQ(host_->world().nameErrors(), 0);
        host_.reset();
        rdb::shutdown();
    }

    std::string caption() { return host_->findComponent<Text>("LevelText")->text; }
    int saved(const char* key) { return host_->store().getInt(key); }

    // Answers the question on screen, by slider or by dragging the figure; true once answered.
    bool answer() {
        TestHost& h = *host_;
        h.advance(0.5);  // past the ad network's start-up, which brings the remote level length
        if (h.find("WYRSlider/Handle")) {
            h.drag(h.centerOf("WYRSlider/Handle"), {480, h.centerOf("WYRSlider").y}, 0.3);
        } else if (h.find("DragFigure") && h.find("RightDropZone")) {
            h.drag(h.centerOf("DragFigure"), h.centerOf("RightDropZone"), 0.3);
        } else {
            return false;
        }
        h.advance(2);
        return true;
    }

    testsupport::TempDir dir_{"wyr_level_length"};
    Settings settings_;
    std::unique_ptr<services::EventLog> events_;
    std::unique_ptr<services::HouseAdMediation> ads_;
    std::unique_ptr<TestHost> host_;
};

TEST_P(LevelLengthTest, EveryPartCountsLevelsOfTheRemoteLength) {
    const int n = GetParam();
    TestHost& h = *host_;
    h.world().loadSceneNow(1);  // a first launch: level 1, question 1
    for (int q = 1; q <= n; ++q) {
        SCOPED_TRACE("question " + std::to_string(q) + " of a level of " + std::to_string(n));
        ASSERT_TRUE(answer());
        const bool last = q == n;
        EXPECT_EQ(saved("level"), last ? 2 : 1);
        EXPECT_EQ(saved("question"), q + 1);
        EXPECT_EQ(caption(), "LEVEL\n1") << "the caption is drawn when the scene starts";
        EXPECT_FLOAT_EQ(h.findComponent<Image>("LevelBar/Fill")->fillAmount,
                        static_cast<float>(q) / static_cast<float>(n));
        ASSERT_TRUE(h.tap("NextButton"));
        h.advance(0.5);
        EXPECT_EQ(h.find("EndLevelPanel") != nullptr, last) << "the panel ends the level";
        if (!last) {
            EXPECT_EQ(caption(), "LEVEL\n1");
        }
    }

    // The map, the level length known from the scenes before: its length and the fill of the
    // current level, one question into level 3.
    h.store().setInt("level", 3);
    h.store().setInt("question", 2 * n + 2);
    h.world().loadSceneNow(3);
    h.advance(1.6);
    const int questions =
        static_cast<int>(content::load(content::assetDirectory()).questions.size());
    const int levels = (questions + n - 1) / n;
    EXPECT_TRUE(h.world().findObject("Level" + std::to_string(levels)));
    EXPECT_FALSE(h.world().findObject("Level" + std::to_string(levels + 1)));
    GameObject* fill = h.world().findObject("Level3")->find("Fill");
    ASSERT_TRUE(fill);
    EXPECT_FLOAT_EQ(fill->getComponent<Image>()->fillAmount, 1.f / static_cast<float>(n));
    EXPECT_TRUE(h.log().errors().empty()) << h.log().errors().front();
}

INSTANTIATE_TEST_SUITE_P(Ratios, LevelLengthTest, ::testing::Values(2, 5),
                         [](const auto& info) { return "of" + std::to_string(info.param); });

}  // namespace
