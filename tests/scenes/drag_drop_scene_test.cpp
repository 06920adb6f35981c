// Scene 2 as the game builds it: the real scene list, builder and content, the statistics in a
// throw-away SQLite file (the clock waits for its requests).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "map/MapManager.h"
#include "platform/remote_db/remote_db.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/Content.h"
#include "questions/DragDrop.h"
#include "questions/DragDropNew.h"
#include "questions/DropTarget.h"
#include "scenes/SceneList.h"
#include "support/temp_dir.h"

namespace {

namespace rdb = wyr::remote_db;
using wyr::GameObject;

constexpr std::string_view kStableNames[] = {
    "DragFigure",    "DragFigure/Idle", "DragFigure/Held",     "LeftDropZone",
    "RightDropZone", "LeftCloud",       "RightCloud",          "DragTutorialPanel",
    "TitleText",     "LeftOptionText",  "RightOptionText",     "LeftPercentageText",
    "NextButton",    "SettingsButton",  "MoneyText",           "LevelText",
    "EndLevelPanel", "SettingsPanel",   "RightPercentageText",
};

// Active or not: the hidden panels carry stable names too.
bool hasNamed(const GameObject& o, std::string_view name) {
    if (o.name() == name || o.path().ends_with("/" + std::string(name))) return true;
    for (int i = 0; i < o.childCount(); ++i)
        if (hasNamed(*o.child(i), name)) return true;
    return false;
}

class DragDropSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rdb::Settings s;
        s.stats = "sqlite:" + (dir_.path / "stats.sqlite").string();
        ASSERT_FALSE(rdb::configure(s));
        host.world().setScenes(scenes::sceneList());
        host.waitForStoreRequests(std::chrono::seconds(30));
    }
    void TearDown() override {
        EXPECT_EQ(host.world().nameErrors(), 0);
        rdb::shutdown();
    }
    void startAt(int question, int level = 1) {
        host.store().setInt("level", level);
        host.store().setInt("question", question);
        host.world().loadSceneNow(2);
        host.advance(0.5);
    }
    bool named(std::string_view name) {
        for (GameObject* root : host.world().roots())
            if (hasNamed(*root, name)) return true;
        return false;
    }
    testsupport::TempDir dir_{"wyr_scene2"};
    wyr::TestHost host;
};

TEST_F(DragDropSceneTest, FirstQuestionWithTheTutorialAndEveryStableName) {
    startAt(1);
    ASSERT_EQ(host.world().activeSceneIndex(), 2);
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
    for (std::string_view name : kStableNames) EXPECT_TRUE(named(name)) << name;
    EXPECT_EQ(host.findComponent<wyr::Text>("TitleText")->text, "Would you rather  ...?");
    EXPECT_EQ(host.findComponent<wyr::Text>("LeftOptionText")->text, "the Moon");

    // The tutorial fades in a second after the start; the settings button waits for it to go.
    auto* fade = host.findComponent<wyr::FadeGroup>("DragTutorialPanel");
    auto* settings = host.findComponent<wyr::Button>("SettingsButton");
    ASSERT_TRUE(fade && settings);
    EXPECT_FALSE(settings->interactable);
    host.advance(0.8);
    EXPECT_FLOAT_EQ(fade->alpha, 1);
    // The first touch of the figure sends it away; the figure is held through it.
    host.press(host.centerOf("DragFigure"));
    EXPECT_NE(host.find("DragFigure/Held"), nullptr);
    host.release();
    host.advance(0.4);
    EXPECT_FLOAT_EQ(fade->alpha, 0);
    EXPECT_TRUE(settings->interactable);
    EXPECT_EQ(host.store().getInt("question"), 1);
}

TEST_F(DragDropSceneTest, NoTutorialPastTheFirstQuestion) {
    startAt(3);
    EXPECT_EQ(host.find("DragTutorialPanel"), nullptr);
    EXPECT_TRUE(host.findComponent<wyr::Button>("SettingsButton")->interactable);
}

// Every figure of the catalogue, world or canvas, answers on either side through the QA drag; no
// drop target of ours runs in the mode that never takes an answer.
TEST_F(DragDropSceneTest, EveryFigureAnswersOnBothSides) {
    content::Content c = content::load(content::assetDirectory());
    ASSERT_TRUE(c.ok());
    for (const content::Figure& f : c.figures) {
        int q = 0;
        for (const QuestionSO& s : c.questions)
            if (s.figure == f.name) {
                q = s.questionNo;
                break;
            }
        if (q == 0) continue;  // a figure no question uses yet
        for (bool left : {true, false}) {
            SCOPED_TRACE(f.name + (left ? " left" : " right"));
            startAt(q, 4);
            ASSERT_EQ(host.world().activeSceneIndex(), 2);
            for (DropTarget* t : host.world().findObjectsOfType<DropTarget>())
                EXPECT_FALSE(t->onlySideCanDrop);
            const bool world = f.pair == content::DragPair::World;
            EXPECT_EQ(host.findComponent<DragDropNew>("DragFigure") != nullptr, world);
            EXPECT_EQ(host.findComponent<DragDrop>("DragFigure") != nullptr, !world);

            // Held over the side: the held look and that side's cloud lit.
            const wyr::Vec2 to{left ? -285.f : 285.f, 205};
            host.drag(host.centerOf("DragFigure"), to, 0.3, /*releaseAtEnd=*/false);
            EXPECT_NE(host.find("DragFigure/Held"), nullptr);
            EXPECT_EQ(host.find("DragFigure/Idle"), nullptr);
            auto* cloud = host.findComponent<wyr::Image>(left ? "LeftCloud" : "RightCloud");
            auto* other = host.findComponent<wyr::Image>(left ? "RightCloud" : "LeftCloud");
            EXPECT_TRUE(cloud->enabled());
            EXPECT_FALSE(other->enabled());
            host.release();
            host.advance(4);
            EXPECT_EQ(host.store().getInt("question"), q + 1);
            EXPECT_NE(host.find("NextButton"), nullptr);
            const int leftShare =
                std::stoi(host.findComponent<wyr::Text>("LeftPercentageText")->text);
            // 51 to 50 after the left answer, 51 to 51 after the right one: 50 % either time.
            EXPECT_EQ(leftShare, 50);
        }
    }
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
}

// Either question scene hands a question of the other mechanic on to the other scene, and the
// map's ways into a level (MapManager.GoToLevel, the current level's button) open the slider
// scene, which does the same: the player lands where the question is played. Question 1 and 3 of
// the shipped catalogue are drag-and-drop questions, 2 and 4 slider questions.
TEST_F(DragDropSceneTest, EachWayInLandsOnTheSceneOfTheQuestionsMechanic) {
    struct Case {
        const char* way;
        int question, level;
        int from;                 // the scene first loaded
        std::vector<int> loaded;  // the scenes loaded after it, in order
    } cases[] = {
        {"slider scene, drag question", 1, 1, 1, {2}},
        {"slider scene, slider question", 2, 1, 1, {}},
        {"drag scene, slider question", 2, 1, 2, {1}},
        {"drag scene, drag question", 3, 1, 2, {}},
        {"GoToLevel, drag question", 3, 1, 3, {1, 2}},
        {"GoToLevel, slider question", 4, 2, 3, {1}},
        {"level button, drag question", 3, 1, 3, {1, 2}},
        {"level button, slider question", 4, 2, 3, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        host.store().setInt("level", c.level);
        host.store().setInt("question", c.question);
        std::vector<int> loaded;
        host.world().onSceneLoaded = [&](int index) { loaded.push_back(index); };
        host.world().loadSceneNow(c.from);
        host.advance(0.5);
        if (c.from == 3) {
            host.advance(2.5);  // the map scrolls to the current level
            if (std::string_view(c.way).starts_with("GoToLevel")) {
                MapManager* map = host.world().findObjectOfType<MapManager>();
                ASSERT_NE(map, nullptr);
                map->GoToLevel();
            } else {
                ASSERT_TRUE(host.tap("Level" + std::to_string(c.level)));
            }
        }
        host.advance(0.5);
        host.world().onSceneLoaded = nullptr;
        std::vector<int> want{c.from};
        want.insert(want.end(), c.loaded.begin(), c.loaded.end());
        EXPECT_EQ(loaded, want);
        const bool drag = c.question % 2 == 1;
        EXPECT_EQ(host.world().activeSceneIndex(), drag ? 2 : 1);
        EXPECT_EQ(host.find(drag ? "DragFigure" : "WYRSlider") != nullptr, true);
        EXPECT_EQ(host.store().getInt("question"), c.question) << "nothing answered on the way";
    }
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
}

}  // namespace
