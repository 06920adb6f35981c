// The start screen and the level map as the game builds them: the launch into the map, the looks
// the map gives its buttons, the layout against the map's scroll targets, and touches on a map
// that the faded start screen still lies over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "map/MapLevelButton.h"
#include "map/MapManager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/Content.h"
#include "scenes/MapLayout.h"
#include "scenes/MapScene.h"
#include "scenes/SceneList.h"
#include "scenes/StartScene.h"

using namespace wyr;

namespace {

constexpr float kHalfScreen = kCanvasHeight / 2;
constexpr float kButtonHalf = 110;

// The map as the game's catalogue makes it.
int mapLevels() {
    static const int levels = scenes::mapLevelsFor(
        static_cast<int>(content::load(content::assetDirectory()).questions.size()));
    return levels;
}
scenes::MapExtent extent() {
    return scenes::mapExtent(scenes::mapStops(mapLevels()).back().depth);
}

// Whether the whole button stands inside the screen.
::testing::AssertionResult inView(const GameObject& button) {
    const Vec2 at = canvasPointOf(button);
    if (at.y + kButtonHalf < kHalfScreen && at.y - kButtonHalf > -kHalfScreen &&
        std::abs(at.x) + kButtonHalf < kCanvasWidth / 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << button.name() << " stands at " << at.x << "," << at.y << ", off the screen";
}

// Every mini-game stop finished ("mg" + N = 1), so each level can be current.
void completeMiniGames(KeyValueStore& store) {
    for (const scenes::MapStop& s : scenes::mapStops(mapLevels()))
        if (s.miniGame) store.setInt("mg" + std::to_string(s.number), 1);
}

class StartMapTest : public ::testing::Test {
  protected:
    TestHost host;
    double mapLoadedAt = -1;

    void SetUp() override {
        host.world().setScenes(scenes::sceneList());
        host.world().onSceneLoaded = [this](int index) {
            if (index == 3 && mapLoadedAt < 0) mapLoadedAt = host.world().time();
        };
    }
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }

    // Saved progress at the start of level `level`, `answered` questions into it.
    void saveLevel(int level, int answered = 0) {
        host.store().setInt("level", level);
        host.store().setInt("question", 3 * (level - 1) + 1 + answered);
    }
    // Runs until `seconds` after the map was loaded.
    void advanceToMapTime(double seconds) {
        ASSERT_GE(mapLoadedAt, 0) << "the map has not been loaded";
        host.advance(mapLoadedAt + seconds - host.world().time());
    }
    GameObject& part(int level, const std::string& path) {
        GameObject* o = host.world().findObject("Level" + std::to_string(level));
        if (!o) throw MissingReference("no Level" + std::to_string(level));
        GameObject* p = path.empty() ? o : o->find(path);
        if (!p) throw MissingReference("Level" + std::to_string(level) + "/" + path);
        return *p;
    }
    bool shows(int level, const std::string& path) { return part(level, path).activeSelf(); }
    float fill(int level) { return part(level, "Fill").getComponent<Image>()->fillAmount; }
    bool interactable(int level) { return part(level, "").getComponent<Button>()->interactable; }
    float contentY() { return host.find("ScrollContent")->localPosition.y; }

    enum class Look { Completed, Current, Locked };
    void expectLook(int level, Look look) {
        SCOPED_TRACE("Level" + std::to_string(level));
        switch (look) {
            case Look::Completed:
                EXPECT_TRUE(shows(level, "CompletedMode"));
                EXPECT_TRUE(shows(level, "CurrentMode"));
                EXPECT_FALSE(shows(level, "CurrentMode/Highlight"));
                EXPECT_FALSE(shows(level, "LockedMode"));
                EXPECT_EQ(fill(level), 1.f);
                break;
            case Look::Current:
                EXPECT_TRUE(shows(level, "CurrentMode"));
                EXPECT_TRUE(shows(level, "CurrentMode/Highlight"));
                EXPECT_FALSE(shows(level, "CompletedMode"));
                EXPECT_TRUE(interactable(level));
                break;
            case Look::Locked:
                EXPECT_TRUE(shows(level, "LockedMode"));
                EXPECT_TRUE(shows(level, "LockedMode/Lock"));
                EXPECT_FALSE(shows(level, "LockedMode/LockStar"));
                EXPECT_FALSE(shows(level, "CurrentMode"));
                EXPECT_FALSE(interactable(level));
                break;
        }
    }
};

TEST_F(StartMapTest, FirstLaunchShowsTheStartScreenThenUnlocksLevelOneOnTheMap) {
    host.world().loadSceneNow(0);
    host.advance(2.9);
    EXPECT_EQ(host.world().activeSceneIndex(), 0);
    EXPECT_GT(host.findComponent<Image>("LoadingBarFill")->fillAmount, 0.9f);
    host.advance(0.2);
    ASSERT_EQ(host.world().activeSceneIndex(), 3);
    EXPECT_NEAR(mapLoadedAt, 3.0, 2.0 / 60);
    // The persistent objects of the run came along.
    for (const char* name : {"StartScreen", "bgMusic", "RootManager"})
        EXPECT_NE(host.find(name), nullptr) << name;

    advanceToMapTime(1.1);
    EXPECT_EQ(contentY(), 9250.f);
    // Current with nothing answered: the lock is shown, then opened by the unlock animation.
    expectLook(1, Look::Current);
    EXPECT_EQ(fill(1), 0.f);
    EXPECT_TRUE(shows(1, "LockedMode"));
    EXPECT_FALSE(shows(1, "OpenEffect"));
    advanceToMapTime(1.65);
    EXPECT_TRUE(shows(1, "OpenEffect"));
    EXPECT_TRUE(shows(1, "LockedMode"));
    advanceToMapTime(2.0);
    EXPECT_FALSE(shows(1, "LockedMode"));
    advanceToMapTime(2.5);
    EXPECT_FALSE(shows(1, "OpenEffect"));
    for (int level = 2; level <= mapLevels(); ++level) expectLook(level, Look::Locked);
}

TEST_F(StartMapTest, FadedStartScreenLetsTheTapThroughToTheMap) {
    host.world().loadSceneNow(0);
    host.advance(3.1);
    // Mid-fade the start screen still covers the map.
    GameObject* screen = host.find("StartScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getComponent<Canvas>()->sortingOrder, scenes::kStartScreenShownOrder);
    advanceToMapTime(1.2);
    auto* fade = screen->getComponent<FadeGroup>();
    EXPECT_EQ(fade->alpha, 0.f);
    EXPECT_FALSE(fade->blocksRaycasts);
    EXPECT_LT(screen->getComponent<Canvas>()->sortingOrder,
              host.find("MapCanvas")->getComponent<Canvas>()->sortingOrder);

    EXPECT_EQ(host.pointer().hitTest(host.world(), host.centerOf("Level1"))->name(), "Level1");
    std::vector<int> loaded;
    host.world().onSceneLoaded = [&](int index) { loaded.push_back(index); };
    ASSERT_TRUE(host.tap("Level1"));
    host.advance(0.1);
    // The level button opens the slider scene, which hands the first question (a drag-and-drop
    // one) to scene 2.
    EXPECT_EQ(loaded, (std::vector<int>{1, 2}));
    EXPECT_EQ(host.world().activeSceneIndex(), 2);
}

// Every level's button stands inside the screen once the map has scrolled to its stretch, with
// the levels before it completed and those after it locked, all along the map. A level waiting
// for its mini-game hands the current look to it, and the mini-game is in view too.
TEST_F(StartMapTest, EachLevelAndItsMiniGameAreInViewOnItsStretch) {
    for (int level = 1; level <= mapLevels(); ++level) {
        for (bool miniGameDone : {true, false}) {
            const bool gated = scenes::levelIsGated(level);
            if (!miniGameDone && !gated) continue;
            SCOPED_TRACE("level " + std::to_string(level) +
                         (miniGameDone ? "" : ", mini-game due"));
            TestHost h;
            h.world().setScenes(scenes::sceneList());
            completeMiniGames(h.store());
            h.store().setInt("level", level);
            h.store().setInt("question", 3 * (level - 1) + 1);
            int gate = 0;  // the number of the mini-game waiting before the level
            for (const scenes::MapStop& s : scenes::mapStops(mapLevels()))
                if (s.miniGame && s.gatedLevel == level) gate = s.number;
            EXPECT_EQ(gate != 0, gated);
            if (!miniGameDone) h.store().setInt("mg" + std::to_string(gate), 0);
            h.world().loadSceneNow(3);
            GameObject* miniGame = gate ? h.find("MiniGame" + std::to_string(gate)) : nullptr;
            ASSERT_EQ(miniGame != nullptr, gated);
            h.advance(2.1);
            GameObject* button = h.find("Level" + std::to_string(level));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(inView(*button));
            EXPECT_EQ(button->find("CurrentMode")->activeSelf(), miniGameDone);
            EXPECT_EQ(button->find("LockedMode")->activeSelf(), !miniGameDone);
            if (miniGame) {
                EXPECT_TRUE(inView(*miniGame));
                EXPECT_EQ(miniGame->find("CompletedMode")->activeSelf(), miniGameDone);
            }
            if (!miniGameDone) {
                EXPECT_TRUE(miniGame->find("CurrentMode/Highlight")->activeSelf());
                EXPECT_TRUE(miniGame->getComponent<Button>()->interactable);
            }
            auto shows = [&](int other, const char* look) {
                return h.find("Level" + std::to_string(other))->find(look)->activeSelf();
            };
            if (level > 1) {
                EXPECT_TRUE(shows(level - 1, "CompletedMode"));
            }
            if (level < mapLevels()) {
                EXPECT_TRUE(shows(level + 1, "LockedMode"));
            }
            EXPECT_EQ(h.world().nameErrors(), 0);
        }
    }
}

// The first stop waits before level 4: it takes the current look two seconds after the map
// starts, plays its game, shows completed once the end panel's next has marked it, and can be
// played again; the level then becomes current with its unlock animation.
TEST_F(StartMapTest, FirstMiniGameStopGatesLevelFour) {
    saveLevel(4);
    host.world().loadSceneNow(3);
    mapLoadedAt = host.world().time();
    host.frame();
    EXPECT_EQ(host.store().getInt("mg1"), 0);
    EXPECT_TRUE(host.store().hasKey("mg1"));
    EXPECT_TRUE(host.find("MiniGame1/LockedMode/LockStar"));
    advanceToMapTime(1.1);
    expectLook(4, Look::Locked);
    EXPECT_TRUE(host.log().contains("Burda"));
    advanceToMapTime(2.1);
    EXPECT_TRUE(host.find("MiniGame1/CurrentMode/Highlight"));
    EXPECT_TRUE(host.find("MiniGame1/LockedMode")) << "the unlock animation starts over the lock";
    advanceToMapTime(3.5);
    EXPECT_FALSE(host.find("MiniGame1/LockedMode"));
    expectLook(4, Look::Locked);
    ASSERT_TRUE(host.tap("MiniGame1"));
    host.frame();
    EXPECT_EQ(host.world().activeSceneIndex(), 4);
    EXPECT_EQ(host.store().getInt("miniGameIndex"), 1);
    EXPECT_EQ(host.store().getInt("miniGameEnum"), 0);

    // What the end panel's next button does: mark it and go back to the map.
    host.store().setInt("mg" + std::to_string(host.store().getInt("miniGameIndex")), 1);
    host.world().loadScene(3);
    host.frame();
    mapLoadedAt = host.world().time();
    host.frame();
    EXPECT_TRUE(host.find("MiniGame1/CompletedMode"));
    EXPECT_FALSE(host.find("MiniGame1/CurrentMode/Highlight"));
    advanceToMapTime(1.1);
    expectLook(4, Look::Current);
    EXPECT_TRUE(shows(4, "LockedMode"));
    advanceToMapTime(1.65);
    EXPECT_TRUE(shows(4, "OpenEffect"));
    advanceToMapTime(2.5);
    EXPECT_FALSE(shows(4, "LockedMode"));
    ASSERT_TRUE(host.tap("MiniGame1"));  // a completed mini-game replays
    host.frame();
    EXPECT_EQ(host.world().activeSceneIndex(), 4);
}

// The mini-game stops take turns through the three paying games, each before the level it gates.
TEST_F(StartMapTest, MiniGameStopsTakeTurnsAlongThePath) {
    host.world().loadSceneNow(3);
    host.frame();
    int seen = 0, lastGate = 0;
    for (const scenes::MapStop& s : scenes::mapStops(mapLevels())) {
        if (!s.miniGame) continue;
        SCOPED_TRACE("MiniGame" + std::to_string(s.number));
        EXPECT_EQ(s.number, ++seen);
        if (lastGate) {
            EXPECT_GE(s.gatedLevel - lastGate, 3);
            EXPECT_LE(s.gatedLevel - lastGate, 4);
        } else {
            EXPECT_EQ(s.gatedLevel, 4);
        }
        lastGate = s.gatedLevel;
        auto* mg = host.findComponent<MapLevelButton>("MiniGame" + std::to_string(s.number));
        ASSERT_NE(mg, nullptr);
        EXPECT_TRUE(mg->isMiniGame);
        EXPECT_EQ(mg->miniGameIndex, s.number);
        const int scene = 4 + (s.number - 1) % 3;
        EXPECT_EQ(mg->miniGameOne, scene == 4);
        EXPECT_EQ(mg->miniGameTwo, scene == 5);
        EXPECT_EQ(mg->miniGameThree, scene == 6);
        auto* level = host.findComponent<MapLevelButton>("Level" + std::to_string(s.gatedLevel));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->connectedMiniGame.get(), mg);
    }
    EXPECT_GE(seen, 3);
}

// One level button per three questions of the catalogue, rounded up, so no level the saved
// progress can reach falls off the map.
TEST_F(StartMapTest, LevelButtonsFollowTheCatalogue) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("wyr_map_catalogue_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    {
        std::ofstream(dir / "data" / "cards.json")
            << R"({"cards": [{"locked": "Card?", "unlocked": "Card!"}]})";
    }
    ::setenv("WYR_ASSET_DIR", dir.c_str(), 1);
    for (const auto& [questions, levels] :
         std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {4, 2}, {13, 5}, {300, 100}}) {
        SCOPED_TRACE(std::to_string(questions) + " questions");
        {
            std::ofstream out(dir / "data" / "questions.json");
            out << R"({"questions": [)";
            for (int q = 1; q <= questions; ++q)
                out << (q > 1 ? "," : "") << R"({"questionNo": )" << q
                    << R"(, "mechanic": "Slider", "keyword": "pick", "leftOption": "left )" << q
                    << R"(", "rightOption": "right", "picture": "", "genericGuy": true})";
            out << "]}";
        }
        TestHost h;
        h.world().setScenes(scenes::sceneList());
        h.world().loadSceneNow(3);
        h.frame();
        auto* manager = h.findComponent<MapManager>("MapManager");
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->levelButtons.size(), static_cast<size_t>(levels));
        EXPECT_NE(h.find("Level" + std::to_string(levels)), nullptr);
        EXPECT_EQ(h.find("Level" + std::to_string(levels + 1)), nullptr);
    }
    ::unsetenv("WYR_ASSET_DIR");
    std::filesystem::remove_all(dir);
}

// The renderer leaves out a subtree whose reach is out of view, so every image under one (the
// buttons' looks, each group of stepping stones) must lie within that reach, or it would vanish
// while still partly on the screen.
TEST_F(StartMapTest, EveryImageLiesWithinTheReachOfItsSubtree) {
    host.world().loadSceneNow(3);
    host.frame();
    int subtrees = 0, images = 0;
    auto within = [&](const GameObject& top, const GameObject& o, const Affine2& m,
                      auto& self) -> void {
        if (o.getComponent<Image>()) {
            ++images;
            const Rect r = localRect(o);
            for (Vec2 corner :
                 {Vec2{r.x0, r.y0}, Vec2{r.x1, r.y0}, Vec2{r.x0, r.y1}, Vec2{r.x1, r.y1}}) {
                const Vec2 p = m.apply(corner);
                EXPECT_LE(std::abs(p.x), top.drawReach.x + 0.01f) << o.path();
                EXPECT_LE(std::abs(p.y), top.drawReach.y + 0.01f) << o.path();
            }
        }
        for (int i = 0; i < o.childCount(); ++i)
            self(top, *o.child(i), m * o.child(i)->localMatrix(), self);
    };
    auto walk = [&](const GameObject& o, auto& self) -> void {
        if (o.drawReach.x > 0 && o.drawReach.y > 0) {
            ++subtrees;
            within(o, o, Affine2{}, within);
            return;
        }
        for (int i = 0; i < o.childCount(); ++i) self(*o.child(i), self);
    };
    for (GameObject* root : host.world().roots()) walk(*root, walk);
    EXPECT_GT(subtrees, mapLevels());  // the buttons and the groups of stones
    EXPECT_GT(images, 0);
}

TEST_F(StartMapTest, LevelTwelveMidLevel) {
    saveLevel(12, 1);
    host.world().loadSceneNow(3);
    host.advance(1.1);
    EXPECT_EQ(contentY(), 5300.f);
    expectLook(11, Look::Completed);
    expectLook(12, Look::Current);
    expectLook(13, Look::Locked);
    EXPECT_FLOAT_EQ(fill(12), 0.33333334f);
    // Midway through a level there is no unlock animation.
    EXPECT_FALSE(shows(12, "LockedMode"));
    host.advance(1);
    EXPECT_FALSE(shows(12, "OpenEffect"));
}

TEST_F(StartMapTest, BeyondTheLastButtonEveryLevelIsCompletedAndTheMapStaysAtTheTop) {
    saveLevel(mapLevels() + 1);
    host.world().loadSceneNow(3);
    host.advance(1.1);
    EXPECT_EQ(contentY(), extent().scrollTop);
    for (int level = 1; level <= mapLevels(); ++level) expectLook(level, Look::Completed);
}

TEST_F(StartMapTest, FingerScrollsTheMapWithinItsContent) {
    saveLevel(12);
    host.world().loadSceneNow(3);
    host.advance(1.1);
    // A drag that starts on a button scrolls and does not start the level.
    host.drag(host.centerOf("Level12"), host.centerOf("Level12") + Vec2{0, -400}, 0.3);
    EXPECT_EQ(host.world().activeSceneIndex(), 3);
    EXPECT_LT(contentY(), 5300.f - 300);
    for (int i = 0; i < 5; ++i) host.drag({0, -1000}, {0, 1000}, 0.2);
    host.advance(2);
    EXPECT_EQ(contentY(), extent().scrollBottom);
    for (int i = 0; i < 100 && contentY() > extent().scrollTop; ++i)
        host.drag({0, 1000}, {0, -1000}, 0.2);
    host.advance(2);
    EXPECT_EQ(contentY(), extent().scrollTop);
}

// The music starts at the saved setting; a first launch has none saved yet and plays it.
TEST_F(StartMapTest, MusicFollowsTheSavedSettingFromTheFirstLaunch) {
    struct Case {
        const char* saved;  // nullptr: nothing saved
        float level;
    };
    for (const Case& c :
         {Case{nullptr, 0.f}, Case{"music opened", 0.f}, Case{"music closed", audio::kSilentDb}}) {
        SCOPED_TRACE(c.saved ? c.saved : "first launch");
        auto mixer = audio::Mixer::openNull();  // outlives the world, whose sources it plays
        TestHost h;
        h.world().setService<audio::Mixer>(mixer.get());
        if (c.saved) {
            h.store().setInt("level", 1);
            h.store().setInt("question", 1);
            h.store().setString("sound", "sound opened");
            h.store().setString("haptic", "haptic opened");
            h.store().setString("music", c.saved);
        }
        h.world().setScenes(scenes::sceneList());
        h.world().loadSceneNow(0);
        h.advance(0.5);
        float db = 1;
        ASSERT_TRUE(mixer->getFloat("Music", db));
        EXPECT_EQ(db, c.level);
        EXPECT_TRUE(h.findComponent<AudioSource>("bgMusic")->isPlaying());
        h.advance(3);
        EXPECT_TRUE(h.findComponent<AudioSource>("bgMusic")->isPlaying())
            << "the music goes on over the map";
    }
}

}  // namespace
