/*
 * Checks how progress, money and settings pass between the stored keys and SaveLoadManager, and
 * how singletons and scene changes behave. Each test that needs a world builds its own TestHost
 * first, so nothing carries over between tests. Load tests fill the store before they first ask
 * for the manager, because its fields are taken from the store at that point; the other tests
 * change state through the manager and read the store back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/ExtensionMethods.h"
#include "core/SaveLoadManager.h"
#include "core/SceneNavigation.h"
#include "platform/testing/test_host.h"
#include "questions/QuestionManager.h"

using namespace wyr;

namespace {

// Stored keys before loading and the state expected after it. A key left out of ints or texts is
// absent from the store, which differs from a stored zero or empty text.
struct Preset {
    const char* name;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, std::string>> texts;
    int level, question, money;
    bool sound, haptic, music;
};

class LoadTest : public ::testing::TestWithParam<Preset> {};

TEST_P(LoadTest, GroupsAreCreatedTogether) {
    const Preset& p = GetParam();
    TestHost host;
    for (auto& [k, v] : p.ints) host.store().setInt(k, v);
    for (auto& [k, v] : p.texts) host.store().setString(k, v);
    // Must come after the store is filled, since the manager loads when it is created.
    SaveLoadManager* s = SaveLoadManager::Instance();
    EXPECT_EQ(s->levelNo, p.level);
    EXPECT_EQ(s->questionNo, p.question);
    EXPECT_EQ(s->collectedMoney, p.money);
    EXPECT_EQ(s->GetSoundState(), p.sound);
    EXPECT_EQ(s->GetHapticState(), p.haptic);
    EXPECT_EQ(s->GetMusicState(), p.music);
    // Keys that were absent must have been written by the load, not just given defaults in memory.
    for (const char* k : {"level", "question", "money", "sound", "haptic", "music"})
        EXPECT_TRUE(host.store().hasKey(k)) << k;
}

// Level, question and money stand or fall together: a question of 7 without a level loads as 1, 1
// and 0. The settings do the same, so with music missing the stored "sound closed" gives way to
// sound on. Once the group is present, only the exact opened text reads as on, which is why "Music
// Opened" with capitals reads as off.
INSTANTIATE_TEST_SUITE_P(
    Stores, LoadTest,
    ::testing::Values(
        Preset{"fresh", {}, {}, 1, 1, 0, true, true, true},
        Preset{"questionWithoutLevel", {{"question", 7}}, {}, 1, 1, 0, true, true, true},
        Preset{"kept",
               {{"level", 4}, {"question", 11}, {"money", 250}},
               {{"sound", "sound closed"}, {"haptic", "haptic opened"}, {"music", "music closed"}},
               4,
               11,
               250,
               false,
               true,
               false},
        Preset{"musicMissing",
               {},
               {{"sound", "sound closed"}, {"haptic", "haptic closed"}},
               1,
               1,
               0,
               true,
               true,
               true},
        Preset{"strangeTextReadsOff",
               {},
               {{"sound", "loud"}, {"haptic", "yes"}, {"music", "Music Opened"}},
               1,
               1,
               0,
               false,
               false,
               false}),
    [](const auto& info) { return info.param.name; });

// A balance near the int limit stays at the limit instead of wrapping to a negative one.
TEST(SaveLoadTest, CoinSumsAreWideAndClamped) {
    TestHost host;
    SaveLoadManager* s = SaveLoadManager::Instance();
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The first sum leaves room for 10 more, so adding 100 has to stop at the limit.
    s->MoneyCollected(kMax - 10);
    s->MoneyCollected(100);
    EXPECT_EQ(s->collectedMoney, kMax);
    EXPECT_EQ(host.store().getInt("money"), kMax);
    // From the upper limit the three spends give 0, then -kMax, then a sum below the int range
    // that is held at kMin.
    s->SpentMoney(kMax);
    s->SpentMoney(kMax);
    s->SpentMoney(kMax);
    EXPECT_EQ(host.store().getInt("money"), kMin);
    s->SpentMoney(kMin);  // minus the most negative: no overflow in the negation either
    EXPECT_EQ(host.store().getInt("money"), 0);
}

TEST(SaveLoadTest, OperationsWriteThrough) {
    TestHost host;
    SaveLoadManager* s = SaveLoadManager::Instance();
    // A fresh store starts at level 1, question 1 and no money, so one step of each gives 2 and 2,
    // and 40 - 100 gives -60.
    s->LevelCompleted();
    s->QuestionAnswered();
    s->MoneyCollected(40);
    s->SpentMoney(100);  // callers guard the balance; this does not
    EXPECT_EQ(host.store().getInt("level"), 2);
    EXPECT_EQ(host.store().getInt("question"), 2);
    EXPECT_EQ(host.store().getInt("money"), -60);
    s->SoundStateChanged(false);
    // The repeated call shows that the argument sets the state and does not toggle it.
    s->SoundStateChanged(false);
    EXPECT_EQ(host.store().getString("sound"), "sound closed");
    EXPECT_EQ(s->soundState, "sound opened");  // the loaded field is not updated
    s->HapticStateChanged(false);
    s->MusicStateChanged(true);
    EXPECT_EQ(host.store().getString("haptic"), "haptic closed");
    EXPECT_EQ(host.store().getString("music"), "music opened");
    // Puts only the question back to 1; the level reached stays at 2.
    s->ResetQuestionData();
    EXPECT_EQ(host.store().getInt("question"), 1);
    EXPECT_EQ(host.store().getInt("level"), 2);
}

TEST(SaveLoadTest, AllQuestionsAnsweredFromTheStoredNumber) {
    TestHost host;
    // Thirty questions are numbered from 1, so 30 is the last one and 31 means that none is left.
    QuestionManager::Instance()->questions.resize(30);
    SaveLoadManager* s = SaveLoadManager::Instance();
    // Written after the manager has loaded, so its own questionNo is still 1 and the answer has to
    // come from the store.
    host.store().setInt("question", 30);
    EXPECT_FALSE(s->AllQuestionsAnswered()) << "the last question is still to be asked";
    host.store().setInt("question", 31);
    EXPECT_TRUE(s->AllQuestionsAnswered());
}

TEST(SingletonTest, InstanceCreatesNamedObjectOnceAndLapsesWithItsScene) {
    TestHost host;
    World& w = host.world();
    w.setScenes({[](World&) {}, [](World&) {}});
    w.loadSceneNow(0);
    MiniGameAPKManager* a = MiniGameAPKManager::Instance();
    EXPECT_EQ(a->gameObject().name(), "MiniGameAPKManager");
    EXPECT_EQ(MiniGameAPKManager::Instance(), a);
    w.loadScene(1);
    // loadScene takes effect during a frame, and the objects of scene 0 go with it; `a` must not
    // be used after this.
    host.frame();
    MiniGameAPKManager* b = MiniGameAPKManager::Instance();
    EXPECT_TRUE(b->gameObject().handle());
    // Exactly one shows that the old instance went and that asking again made no spare.
    EXPECT_EQ(w.findObjectsOfType<MiniGameAPKManager>().size(), 1u);
}

// A persistent singleton that counts its own starts, so that a second start of the survivor would
// show.
class Keeper : public Singleton2<Keeper> {
    WYR_CLASS_NO_METHODS(Keeper)
  public:
    int starts = 0;

  protected:
    void start() override { ++starts; }
};

TEST(SingletonTest, PersistentSingletonSurvivesAndDuplicateRemovesItself) {
    TestHost host;
    World& w = host.world();
    // Builds a Keeper on each load, so coming back to this scene creates a second one beside the
    // survivor.
    auto scene0 = [](World& world) { world.createObject("Keeper").addComponent<Keeper>(); };
    w.setScenes({scene0, [](World&) {}});
    w.loadSceneNow(0);
    host.frame();
    Keeper* first = Keeper::registered();
    ASSERT_TRUE(first);
    w.loadScene(1);
    host.frame();
    w.loadScene(0);  // the first scene again: its copy must go before it starts
    // Several frames pass, enough for the copy to remove itself and for a late start to be
    // counted.
    host.advance(0.1);
    EXPECT_EQ(Keeper::registered(), first);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(w.findObjectsOfType<Keeper>().size(), 1u);
}

TEST(NavigationTest, NextMiniGameWrapsToTheFirstScene) {
    TestHost host;
    World& w = host.world();
    // Seven scenes make 6 the last index, so the next one wraps to 0.
    std::vector<SceneBuilder> list(7, [](World&) {});
    w.setScenes(list);
    w.loadSceneNow(6);
    MiniGameAPKManager::Instance()->NextMiniGame();
    host.frame();
    EXPECT_EQ(w.activeSceneIndex(), 0);
    // The manager is asked for again because the one used before went with its scene.
    MiniGameAPKManager::Instance()->NextMiniGame();
    host.frame();
    EXPECT_EQ(w.activeSceneIndex(), 1);
    w.createObject("nav").addComponent<goToMapScript>().goToMap();
    host.frame();
    // The map is scene 3 whichever scene the call comes from.
    EXPECT_EQ(w.activeSceneIndex(), 3);
}

TEST(RemapTest, LinearWithoutClamping) {
    // Halfway through 0 to 1 is 30 + 0.5 * 40 = 50; an input of 1.5 goes past the end to 30 + 1.5
    // * 40 = 90.
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(0.5f, 0, 1, 30, 70), 50);
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(1.5f, 0, 1, 30, 70), 90);
    // The output range may run downwards: the lower input end gives 222 and the upper one 78.
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(0.25f, 0.25f, 0.75f, 222, 78), 222);
    EXPECT_FLOAT_EQ(ExtensionMethods::Remap(0.75f, 0.25f, 0.75f, 222, 78), 78);
}

}  // namespace
