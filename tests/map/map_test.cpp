// The level map: scrolling to the player's stretch, the three looks, the current look's fill and
// unlock animation, mini-games tied to levels, and starting a level or mini-game.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "map/MapLevelButton.h"
#include "map/MapManager.h"
#include "online/Analytics.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/QuestionManager.h"

using namespace wyr;

namespace {

// Length of one simulated frame in seconds; the waits below leave a frame or two around each
// deadline.
constexpr double kFrame = 1.0 / 60;
// Equal to none of the scroll targets, so an unmoved map can be told from one that scrolled.
constexpr float kContentStartY = 123;
// Differs from the fills the map is expected to set, so finding it again means the image was left
// alone.
constexpr float kSceneFill = 0.5f;  // what the scene gives every fill image

// An empty member leaves its key out of the store, as on a first launch.
struct Progress {
    std::optional<int> level, question;
};

// One map button as the scene builds it, with handles to its looks.
struct ButtonParts {
    ObjectHandle object, current, highlight, fill, completed, locked, lock, lockStar, effect;
    Ref<MapLevelButton> comp;

    // Reads the object's own flag and not its parents', so the highlight can report true while the
    // current look around it is hidden.
    bool active(const ObjectHandle& h) const { return h->activeSelf(); }
    float fillAmount() const { return fill->getComponent<Image>()->fillAmount; }
    bool interactable() const { return object->getComponent<Button>()->interactable; }
};

// index gives the saved key, so 2 is read from "mg2"; enumNo is stored when the mini-game is
// started.
struct MiniGameSetup {
    int index = 2;
    int enumNo = 0;
    int tiedToLevel = 0;  // 1-based level whose connectedMiniGame it is; 0: none
    int sceneFlag = 1;    // 1, 2 or 3: miniGameOne/Two/Three
};

// Turns each progression event into one line of text and leaves out an empty second part; ad
// events are dropped.
class RecordingAnalytics : public services::GameAnalytics {
  public:
    std::vector<std::string> events;
    void initialize() override {}
    void progressionEvent(services::ProgressionStatus status, std::string_view first,
                          std::string_view second) override {
        events.push_back(std::string(services::toString(status)) + " " + std::string(first) +
                         (second.empty() ? "" : " " + std::string(second)));
    }
    void adEvent(services::AdAction, services::AdType, std::string_view,
                 std::string_view) override {}
};

// The map scene (index 3) with `levels` level buttons and optionally one mini-game button; the
// other scene slots are empty so loads can be observed.
class MapTest : public ::testing::Test {
  protected:
    // The service is in place before a test loads the map, so events from the start of the scene
    // would be caught as well.
    void SetUp() override { host.world().setService<services::GameAnalytics>(&analytics); }

    void save(Progress p) {
        if (p.level) host.store().setInt("level", *p.level);
        if (p.question) host.store().setInt("question", *p.question);
    }

    // Builds the scene and loads it at once. Progress and mini-game keys must be stored before
    // this call, since the map reads them as it starts.
    void load(int levels, std::optional<MiniGameSetup> miniGame = std::nullopt,
              std::optional<int> questionPerLevel = std::nullopt) {
        World& w = host.world();
        // Arguments are captured by value because the world keeps the builder after load() has
        // returned.
        auto map = [this, levels, miniGame, questionPerLevel](World& world) {
            GameObject& canvas = createCanvas(world, "Canvas", 0);
            GameObject& content = world.createObject("Content", &canvas);
            content.localPosition.y = kContentStartY;
            content_ = content.handle();
            // A test may load the map more than once; without this, handles from the former scene
            // would stay in front of the new ones.
            buttons.clear();
            std::vector<ObjectHandle> handles;
            for (int i = 0; i < levels; ++i) {
                // Level 1 stands at y -9000 and each next level 300 higher, so level 4 is at
                // -8100.
                buttons.push_back(makeButton(world, content, "Level" + std::to_string(i + 1),
                                             {0, -9000.f + 300.f * i}));
                handles.push_back(buttons.back().object);
            }
            if (miniGame) {
                mg = makeButton(world, content, "MiniGame", {300, -9000});
                MapLevelButton& b = *mg.comp;
                b.isMiniGame = true;
                b.miniGameIndex = miniGame->index;
                b.miniGameEnumNo = miniGame->enumNo;
                b.miniGameOne = miniGame->sceneFlag == 1;
                b.miniGameTwo = miniGame->sceneFlag == 2;
                b.miniGameThree = miniGame->sceneFlag == 3;
                // Levels count from 1 and the vector from 0; the number must not exceed `levels`.
                if (miniGame->tiedToLevel > 0)
                    buttons[static_cast<size_t>(miniGame->tiedToLevel - 1)]
                        .comp->connectedMiniGame = mg.comp;
            }
            // Without this the scene has no QuestionManager of its own, which leaves the default
            // number of questions per level in force.
            if (questionPerLevel)
                world.createObject("QuestionManager")
                    .addComponent<QuestionManager>()
                    .questionPerLevel = *questionPerLevel;
            auto& manager = world.createObject("MapManager").addComponent<MapManager>();
            manager.scrollContent = content.handle();
            // The order of the handles gives the level numbers: the first button is level 1.
            manager.levelButtons = handles;
        };
        auto empty = [](World&) {};
        // The map sits at index 3; a completed level leads to scene 1 and mini-games to scenes 4
        // to 6.
        w.setScenes({empty, empty, empty, map, empty, empty, empty});
        w.loadSceneNow(3);
        // Base for at(), because the world's clock is not at zero when a test loads a second time.
        loadedAt_ = w.time();
    }

    // Creates the button with its looks, connects them to the component and returns handles to the
    // same objects for the checks.
    static ButtonParts makeButton(World& w, GameObject& parent, const std::string& name, Vec2 at) {
        ButtonParts p;
        GameObject& o = w.createObject(name, &parent);
        o.setAnchoredPosition(at);
        o.size = {200, 200};
        o.addComponent<Image>();
        auto& button = o.addComponent<Button>();
        auto& comp = o.addComponent<MapLevelButton>();
        // Bound by method name, so a wrong name would show up in the count that TearDown checks.
        button.onClick.bind(&comp, "GoToLevel");
        auto look = [&](const std::string& part, GameObject& under) -> GameObject& {
            GameObject& c = w.createObject(name + part, &under);
            // Looks start hidden, so one that a test finds active was shown by the code under
            // test.
            c.setActive(false);
            return c;
        };
        GameObject& current = look("Current", o);
        // Created before the stars to be the first child of the current look; swapping the two
        // lines would change which child that is.
        GameObject& highlight = w.createObject(name + "Highlight", &current);  // first child
        w.createObject(name + "Stars", &current);
        // Hangs under the button and not under a look, so hiding the current look does not hide
        // the fill.
        GameObject& fill = w.createObject(name + "Fill", &o);
        auto& img = fill.addComponent<Image>();
        img.fillMethod = FillMethod::Radial360;
        img.fillAmount = kSceneFill;
        img.raycastTarget = false;
        comp.currentMode = current.handle();
        comp.fillImage = fill.handle();
        comp.completedMode = look("Completed", o).handle();
        comp.lockedMode = look("Locked", o).handle();
        comp.lockImage = look("Lock", o).handle();
        comp.lockImageStar = look("LockStar", o).handle();
        comp.openEffect = look("Effect", o).handle();
        p.object = o.handle();
        p.current = current.handle();
        p.highlight = highlight.handle();
        p.fill = fill.handle();
        p.completed = comp.completedMode;
        p.locked = comp.lockedMode;
        p.lock = comp.lockImage;
        p.lockStar = comp.lockImageStar;
        p.effect = comp.openEffect;
        p.comp = &comp;
        return p;
    }

    // Runs frames until `seconds` after the scene load.
    void at(double seconds) {
        while (host.world().time() + 1e-9 < loadedAt_ + seconds) host.frame();
    }
    float contentY() { return content_->localPosition.y; }

    // A level shows the plain lock and a mini-game the star lock, never both; the button must also
    // refuse taps.
    void expectLocked(const ButtonParts& b, bool miniGame) {
        EXPECT_TRUE(b.active(b.locked));
        EXPECT_EQ(b.active(b.lock), !miniGame);
        EXPECT_EQ(b.active(b.lockStar), miniGame);
        EXPECT_FALSE(b.active(b.current));
        EXPECT_FALSE(b.interactable());
    }
    // Completion keeps the current look on but without its highlight, and with a full ring.
    // Whether the button takes taps is left out, because that can differ for one frame.
    void expectCompleted(const ButtonParts& b) {
        EXPECT_TRUE(b.active(b.completed));
        EXPECT_TRUE(b.active(b.current));
        EXPECT_FALSE(b.active(b.highlight));
        EXPECT_EQ(b.fillAmount(), 1.f);
    }

    // Runs after each map test, so a bound or scheduled method name that cannot be found fails the
    // test even if its other checks pass.
    void TearDown() override { EXPECT_EQ(host.world().nameErrors(), 0); }

    TestHost host;
    RecordingAnalytics analytics;
    std::vector<ButtonParts> buttons;
    // Its handles stay empty unless load() is given a mini-game.
    ButtonParts mg;
    ObjectHandle content_;
    double loadedAt_ = 0;
};

// The current look lands one second after the first frame; the unlock steps follow it.
constexpr double kCurrentAt = kFrame + 1.0;

// With nothing saved, level 1 is current and no question is answered. The moments are checked two
// frames before and one frame after they are due, which allows for frame steps that do not land
// exactly on them.
TEST_F(MapTest, FirstLaunchScrollsAndUnlocksLevelOne) {
    load(3);
    at(0.5);
    // Halfway in time the content must be between start and target, so a jump straight to the end
    // would fail.
    EXPECT_GT(contentY(), kContentStartY);
    EXPECT_LT(contentY(), 9250.f);
    at(kCurrentAt - 2 * kFrame);
    const ButtonParts& one = buttons[0];
    EXPECT_FALSE(one.active(one.current));
    at(kCurrentAt + kFrame);
    EXPECT_EQ(contentY(), 9250.f);
    EXPECT_TRUE(one.active(one.current));
    EXPECT_TRUE(one.active(one.highlight));
    EXPECT_EQ(one.fillAmount(), 0.f);
    EXPECT_TRUE(one.interactable());
    // The locked look stays on under the current one until the unlock effect is showing.
    EXPECT_TRUE(one.active(one.locked));
    EXPECT_FALSE(one.active(one.effect));

    at(kCurrentAt + 0.5 - 2 * kFrame);
    EXPECT_FALSE(one.active(one.effect));
    at(kCurrentAt + 0.5 + kFrame);
    // Counted from the current look, the effect appears at 0.5 s, the lock goes at 0.75 s and the
    // effect ends at 1.25 s.
    EXPECT_TRUE(one.active(one.effect));
    at(kCurrentAt + 0.75 - 2 * kFrame);
    EXPECT_TRUE(one.active(one.locked));
    at(kCurrentAt + 0.75 + kFrame);
    EXPECT_FALSE(one.active(one.locked));
    // The lock must vanish while the effect still covers it.
    EXPECT_TRUE(one.active(one.effect));
    at(kCurrentAt + 1.25 - 2 * kFrame);
    EXPECT_TRUE(one.active(one.effect));
    at(kCurrentAt + 1.25 + kFrame);
    EXPECT_FALSE(one.active(one.effect));
    EXPECT_TRUE(one.active(one.current));

    for (size_t i = 1; i < buttons.size(); ++i) expectLocked(buttons[i], false);
}

// A saved level and the content height expected once scrolling has ended.
struct ScrollCase {
    int level;
    float y;  // kContentStartY: no movement
};

class MapScrollTest : public MapTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(MapScrollTest, ContentGoesToTheLevelsStretch) {
    save({GetParam().level, 1});
    // Two buttons are enough here: heights up to level 25 come from the table and do not need the
    // level's own button.
    load(2);
    // Scrolling takes one second after the first frame, so it is over by 1.2 s.
    at(1.2);
    EXPECT_EQ(contentY(), GetParam().y);
}

// The cases sit on both sides of each border: 4 still belongs to 9250 and 5 is the first at 8000.
// Levels 26 and 40 are past the table and have no button here, so the content stays put, as it
// does for -1.
INSTANTIATE_TEST_SUITE_P(
    Borders, MapScrollTest,
    ::testing::Values(ScrollCase{0, 9250}, ScrollCase{4, 9250}, ScrollCase{5, 8000},
                      ScrollCase{7, 8000}, ScrollCase{8, 6650}, ScrollCase{9, 6650},
                      ScrollCase{10, 5300}, ScrollCase{12, 5300}, ScrollCase{13, 4000},
                      ScrollCase{16, 4000}, ScrollCase{17, 2700}, ScrollCase{19, 2700},
                      ScrollCase{20, 1200}, ScrollCase{22, 1200}, ScrollCase{23, 900},
                      ScrollCase{25, 900}, ScrollCase{26, kContentStartY},
                      ScrollCase{40, kContentStartY}, ScrollCase{-1, kContentStartY}),
    [](const auto& info) {
        // Test names may not hold a minus sign, so -1 becomes "minus1".
        int l = info.param.level;
        return l < 0 ? "minus" + std::to_string(-l) : std::to_string(l);
    });

// Past the fixed table the map goes on in stretches of three levels, each centred on its level
// buttons and the mini-game one of them waits for; a level without a button has no target.
TEST_F(MapTest, PastTheTableEachStretchIsCentredOnItsStops) {
    // Levels 26 to 28 stand at -1500, -1200 and -900; their middle is -1200, so the content moves
    // to 1200. Levels 29 and 30 at -600 and -300 give 450. A mini-game at -9000 tied to level 28
    // widens the first stretch to -9000 up to -900, which gives 4950. Level 31 has no button among
    // the 30, so it has no target.
    struct Case {
        int level;
        int tiedToLevel;  // 0: no mini-game
        std::optional<float> y;
    };
    // Level i + 1 stands at y -9000 + 300 i; the mini-game at y -9000.
    for (const Case& c :
         {Case{26, 0, 1200.f}, Case{28, 0, 1200.f}, Case{29, 0, 450.f},
          Case{27, 28, (9000.f + 900.f) / 2}, Case{30, 0, 450.f}, Case{31, 0, std::nullopt}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        if (c.tiedToLevel)
            load(30, MiniGameSetup{.tiedToLevel = c.tiedToLevel});
        else
            load(30);
        auto* manager = host.findComponent<MapManager>("MapManager");
        ASSERT_NE(manager, nullptr);
        // Asks for the target directly, so no frames have to run for the scroll itself.
        EXPECT_EQ(manager->ScrollTargetFor(c.level), c.y);
    }
}

TEST_F(MapTest, EarlierLevelsCompletedLaterOnesLocked) {
    // With three questions a level, 7 is the first of level 3, so that level has just been opened.
    save({3, 7});
    load(5);
    host.frame();
    // Completed and locked looks are there from the first frame; only the current one waits for
    // the scroll.
    expectCompleted(buttons[0]);
    expectCompleted(buttons[1]);
    expectLocked(buttons[3], false);
    expectLocked(buttons[4], false);
    at(kCurrentAt + kFrame);
    const ButtonParts& three = buttons[2];
    EXPECT_TRUE(three.active(three.current));
    EXPECT_TRUE(three.active(three.highlight));
    EXPECT_FALSE(three.active(three.completed));
    for (int i : {0, 1}) {
        EXPECT_TRUE(buttons[static_cast<size_t>(i)].interactable());
        EXPECT_FALSE(
            buttons[static_cast<size_t>(i)].active(buttons[static_cast<size_t>(i)].highlight));
    }

    // A completed look turns the button off; the per-frame rule turns it back on the frame after.
    buttons[0].comp->CompletedLevelMode();
    // Checked before a frame runs, while the button is still off.
    EXPECT_FALSE(buttons[0].interactable());
    host.frame();
    EXPECT_TRUE(buttons[0].interactable());

    // Locked buttons ignore taps; a completed level replays the question scene.
    ASSERT_TRUE(host.tap("Level4"));
    // The tap does hit the button, yet the active scene stays the map.
    EXPECT_EQ(host.world().activeSceneIndex(), 3);
    ASSERT_TRUE(host.tap("Level1"));
    EXPECT_EQ(host.world().activeSceneIndex(), 1);
}

TEST_F(MapTest, LevelBeyondTheButtonsLeavesNoneCurrent) {
    // Level 9 has no button among five, so each existing one counts as an earlier level.
    save({9, 25});
    load(5);
    // Waits past the whole unlock sequence of 1.25 s, so a wrongly started one would have left its
    // mark.
    at(kCurrentAt + 1.5);
    for (const ButtonParts& b : buttons) {
        expectCompleted(b);
        EXPECT_FALSE(b.active(b.locked));
        EXPECT_TRUE(b.interactable());
    }
}

// unlocks is true only when no question of the level is answered yet; otherwise the level was
// opened earlier and shows no lock.
struct FillCase {
    const char* name;
    int question;
    std::optional<int> questionPerLevel;  // none: the map creates an unconfigured QuestionManager
    float fill;
    bool unlocks;
};

class MapFillTest : public MapTest, public ::testing::WithParamInterface<FillCase> {};

// The fill is the number of answered questions in the level over the questions per level. At level
// 2 with three each, question 5 means one answered, since question 4 opened the level, so the fill
// is 1/3.
TEST_P(MapFillTest, CurrentLevelShowsTheAnsweredShare) {
    const FillCase& c = GetParam();
    save({2, c.question});
    load(3, std::nullopt, c.questionPerLevel);
    at(kCurrentAt + kFrame);
    const ButtonParts& two = buttons[1];
    EXPECT_TRUE(two.active(two.current));
    // Compared exactly, so the expected values are written as a count times the rounded share and
    // not as a rounded result.
    EXPECT_EQ(two.fillAmount(), c.fill);
    EXPECT_EQ(two.active(two.locked), c.unlocks);
    // Falls between the start of the effect at 0.5 s and its end at 1.25 s.
    at(kCurrentAt + 0.6);
    EXPECT_EQ(two.active(two.effect), c.unlocks);
    EXPECT_EQ(host.store().getInt("question"), c.question);  // the map never touches progress
}

INSTANTIATE_TEST_SUITE_P(
    Questions, MapFillTest,
    ::testing::Values(FillCase{"justUnlocked", 4, std::nullopt, 0.f, true},
                      FillCase{"oneAnswered", 5, std::nullopt, 0.33333334f, false},
                      FillCase{"twoAnswered", 6, std::nullopt, 2 * 0.33333334f, false},
                      // Five a level: question 6 opens level 2, question 10 is its last.
                      FillCase{"firstOfFive", 6, 5, 0.f, true},
                      FillCase{"lastOfFive", 10, 5, 4 * 0.2f, false}),
    [](const auto& info) { return info.param.name; });

// An unfinished mini-game holds back the level it is tied to: the level stays locked and the
// mini-game is offered in its place.
TEST_F(MapTest, MiniGameTiedToTheCurrentLevelTakesTheCurrentLook) {
    load(3, MiniGameSetup{.index = 2, .tiedToLevel = 1});
    host.frame();
    // The missing key was created as 0, which means not completed.
    EXPECT_EQ(host.store().getInt("mg2"), 0);
    expectLocked(mg, true);

    at(kCurrentAt + kFrame);
    EXPECT_EQ(host.log().count("Burda"), 1);
    expectLocked(buttons[0], false);
    EXPECT_TRUE(mg.interactable());  // at once, before its own current look
    EXPECT_FALSE(mg.active(mg.current));

    // The mini-game's look comes one further second after the moment at which a level would have
    // got its own.
    at(kCurrentAt + 1.0 + kFrame);
    EXPECT_TRUE(mg.active(mg.current));
    EXPECT_TRUE(mg.active(mg.locked));
    EXPECT_EQ(mg.fillAmount(), kSceneFill);  // mini-games get no fill from the current look
    // From there the unlock keeps the same steps as for a level, with the lock gone at 0.75 s.
    at(kCurrentAt + 1.0 + 0.75 + kFrame);
    EXPECT_FALSE(mg.active(mg.locked));
    EXPECT_TRUE(mg.active(mg.effect));
    at(kCurrentAt + 3);
    // Even after the mini-game has opened, its level stays locked until the mini-game is
    // completed.
    expectLocked(buttons[0], false);
    EXPECT_EQ(host.log().count("Burda"), 1);
}

TEST_F(MapTest, CompletedMiniGameLetsItsLevelBecomeCurrent) {
    // Stored before the load; the value 1 marks the mini-game as completed, so it no longer holds
    // level 1 back.
    host.store().setInt("mg2", 1);
    load(3, MiniGameSetup{.index = 2, .tiedToLevel = 1});
    host.frame();
    EXPECT_TRUE(mg.comp->miniGameCompleted);
    expectCompleted(mg);
    at(kCurrentAt + kFrame);
    EXPECT_TRUE(buttons[0].active(buttons[0].current));
    EXPECT_TRUE(buttons[0].active(buttons[0].highlight));
    EXPECT_FALSE(host.log().contains("Burda"));
}

// after is the value expected in the store once the map has started; only a missing key is
// changed, to 0.
struct KeyCase {
    const char* name;
    std::optional<int> stored;
    int after;
    enum { Locked, Completed, Untouched } look;
};

class MapMiniGameKeyTest : public MapTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MapMiniGameKeyTest, SavedKeyGivesTheLook) {
    const KeyCase& c = GetParam();
    if (c.stored) host.store().setInt("mg5", *c.stored);
    // Tied to level 3 while level 1 is current, so the look comes from the saved key alone.
    load(3, MiniGameSetup{.index = 5, .tiedToLevel = 3});
    host.frame();
    EXPECT_EQ(host.store().getInt("mg5"), c.after);
    EXPECT_TRUE(host.store().hasKey("mg5"));
    EXPECT_EQ(mg.comp->miniGameCompleted, c.look == KeyCase::Completed);
    switch (c.look) {
        case KeyCase::Locked:
            expectLocked(mg, true);
            break;
        case KeyCase::Completed:
            expectCompleted(mg);
            break;
        // A value other than 0 or 1 picks no look, so the button stays as the scene built it:
        // looks hidden and the fill at its scene value.
        case KeyCase::Untouched:
            for (const ObjectHandle* h :
                 {&mg.current, &mg.completed, &mg.locked, &mg.lock, &mg.lockStar})
                EXPECT_FALSE((*h)->activeSelf());
            EXPECT_EQ(mg.fillAmount(), kSceneFill);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MapMiniGameKeyTest,
                         ::testing::Values(KeyCase{"missing", std::nullopt, 0, KeyCase::Locked},
                                           KeyCase{"zero", 0, 0, KeyCase::Locked},
                                           KeyCase{"one", 1, 1, KeyCase::Completed},
                                           KeyCase{"other", 2, 2, KeyCase::Untouched}),
                         [](const auto& info) { return info.param.name; });

class MapMiniGameStartTest : public MapTest, public ::testing::WithParamInterface<int> {};

// Index 4 and number 7 differ, so storing one in place of the other would be noticed.
TEST_P(MapMiniGameStartTest, TapStoresTheMiniGameAndLoadsItsScene) {
    const int flag = GetParam();
    host.store().setInt("mg4", 1);  // completed: tappable again to replay
    load(2, MiniGameSetup{.index = 4, .enumNo = 7, .sceneFlag = flag});
    at(1.1);  // the map has stopped scrolling under the finger
    ASSERT_TRUE(host.tap("MiniGame"));
    EXPECT_EQ(host.store().getInt("miniGameIndex"), 4);
    EXPECT_EQ(host.store().getInt("miniGameEnum"), 7);
    // One event in all, with no second part: the mini-game's number is not reported.
    EXPECT_EQ(
        analytics.events,
        std::vector<std::string>{
            std::string(services::toString(services::ProgressionStatus::Start)) + " Minigame"});
    // The three flags lead to scenes 4, 5 and 6, directly after the map.
    EXPECT_EQ(host.world().activeSceneIndex(), 3 + flag);
}

INSTANTIATE_TEST_SUITE_P(Flags, MapMiniGameStartTest, ::testing::Values(1, 2, 3));

}  // namespace
