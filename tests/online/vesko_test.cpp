// The answer statistics store against a real SQLite statistics file: counters, shares, the
// display start, answers racing the first read, the launch counter across scene loads, and a
// database that cannot be reached.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "core/RootManager.h"
#include "core/SaveLoadManager.h"
#include "online/VeskoManager.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/StatisticSlider.h"
#include "support/loopback.h"

using namespace wyr;
namespace rdb = wyr::remote_db;
using namespace std::chrono_literals;

namespace {

class StatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("wyr_vesko_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "stats.sqlite").string();
        connect("sqlite:" + file_);
    }
    void TearDown() override {
        EXPECT_EQ(host.world().nameErrors(), 0);
        rdb::shutdown();
        std::filesystem::remove_all(dir_);
    }

    void connect(const std::string& stats) {
        rdb::Settings s;
        s.stats = stats;
        s.connectTimeoutMs = 500;
        s.commandTimeoutMs = 500;
        EXPECT_FALSE(rdb::configure(s));
    }

    // Blocking helpers for the test itself (the game only polls). They go through the game's
    // own client, so they see every write the game queued before.
    static rdb::DatabaseReference node(const std::string& path) {
        return rdb::Database::defaultInstance().getReference(path);
    }
    static std::optional<std::int64_t> stored(const std::string& path, const std::string& child) {
        auto task = node(path).getValueAsync();
        EXPECT_TRUE(task.wait(5s));
        return task.result().childValue(child);
    }
    static void seed(const std::string& path, const std::map<std::string, std::int64_t>& values) {
        auto task = node(path).updateChildrenAsync(values);
        ASSERT_TRUE(task.wait(5s));
        ASSERT_TRUE(task.isSucceeded()) << task.errorDescription();
    }
    void storeText(const std::string& path, const std::string& child, const std::string& text) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
        std::string sql =
            "INSERT OR REPLACE INTO stats VALUES ('" + path + "', '" + child + "', '" + text + "')";
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    // Frames (with the database answering in real time) until done() or ten real seconds.
    bool runUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            host.frame();
            std::this_thread::sleep_for(100us);
        }
        return true;
    }
    int databaseErrors() {
        int n = 0;
        for (const std::string& e : host.log().errors()) n += e.starts_with("Database Error: ");
        return n;
    }

    // A question scene at saved question `question`: progress, the store and an active display.
    void questionScene(int question, StatisticType source = StatisticType::fromVeskoDB,
                       bool withDisplay = true) {
        host.store().setInt("level", 1);
        host.store().setInt("question", question);
        World& w = host.world();
        World::ConstructionScope scope(w);
        w.createObject("SaveLoadManager").addComponent<SaveLoadManager>();
        vesko = &w.createObject("VeskoManager").addComponent<VeskoManager>();
        vesko->statisticSource = source;
        if (!withDisplay) return;
        GameObject& canvas = createCanvas(w, "Canvas", 0);
        GameObject& shown = w.createObject("Statistic", &canvas);
        shown.addComponent<Slider>();
        display = &shown.addComponent<StatisticSlider>();
        display->leftPercentageText = &w.createObject("Left", &shown).addComponent<Text>();
        display->rightPercentageText = &w.createObject("Right", &shown).addComponent<Text>();
        auto& bar = w.createObject("Bar", &shown).addComponent<Image>();
        bar.fillMethod = FillMethod::Horizontal;
        display->BGFillBar = &bar;
        display->maskImage = w.createObject("Mask", &shown).handle();
    }
    bool connected() { return host.log().contains("init completed"); }
    // The display's own first step (a frame after the start) records the chosen side.
    bool displayShows(SideType side) {
        host.frame();
        host.frame();
        return display->selectedSideType == side;
    }

    TestHost host;
    Ref<VeskoManager> vesko;
    Ref<StatisticSlider> display;
    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(StatsTest, NewQuestionIsEvenThenOneRightAnswerStoresFiftyAndFiftyOne) {
    questionScene(7);
    ASSERT_TRUE(runUntil([&] { return connected(); }));
    host.advance(0.1);
    EXPECT_EQ(vesko->leftPercentage, 50);
    EXPECT_EQ(vesko->rightPercentage, 50);

    vesko->SaveQuestionDataToDB(SideType::Right);
    EXPECT_EQ(vesko->numberOfRightChoices, 51);
    EXPECT_EQ(stored("questions/Question7", "left"), 50);
    EXPECT_EQ(stored("questions/Question7", "right"), 51);
    EXPECT_TRUE(displayShows(SideType::Right));
    ASSERT_TRUE(runUntil([&] { return vesko->leftPercentage == 49; }));  // 50 of 101, read back
    EXPECT_EQ(vesko->rightPercentage, 51);
    EXPECT_EQ(databaseErrors(), 0);
}

struct ShareCase {
    std::int64_t left, right;
    int leftShare, rightShare;
};

class ShareTest : public StatsTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareTest, StoredCountersGiveTheShares) {
    const ShareCase& c = GetParam();
    seed("questions/Question3", {{"left", c.left}, {"right", c.right}});
    questionScene(3);
    ASSERT_TRUE(runUntil([&] {
        return vesko->numberOfLeftChoices == c.left && vesko->numberOfRightChoices == c.right;
    }));
    EXPECT_EQ(vesko->leftPercentage, c.leftShare);
    EXPECT_EQ(vesko->rightPercentage, c.rightShare);
}

INSTANTIATE_TEST_SUITE_P(Counters, ShareTest,
                         ::testing::Values(ShareCase{0, 0, 50, 50}, ShareCase{2, 1, 66, 34},
                                           ShareCase{1, 2, 33, 67}, ShareCase{-5, 10, 0, 100}),
                         [](const auto& info) {
                             return (info.param.left < 0
                                         ? "minus" + std::to_string(-info.param.left)
                                         : std::to_string(info.param.left)) +
                                    "_" + std::to_string(info.param.right);
                         });

// A shared counter at the int limit (any player account can put it there): the answer adds
// without wrapping, and the shares stay sound.
TEST_F(StatsTest, CounterAtTheIntLimitNeitherWrapsNorBreaksTheShares) {
    constexpr int kMax = std::numeric_limits<int>::max();
    seed("questions/Question5", {{"left", kMax}, {"right", 1}});
    questionScene(5);
    ASSERT_TRUE(runUntil([&] { return vesko->numberOfLeftChoices == kMax; }));
    vesko->SaveQuestionDataToDB(SideType::Left);
    EXPECT_EQ(vesko->numberOfLeftChoices, kMax);
    vesko->CalculateChoicePercentage();
    EXPECT_EQ(vesko->leftPercentage, 99);
    EXPECT_EQ(vesko->rightPercentage, 1);
    ASSERT_TRUE(runUntil([&] { return stored("questions/Question5", "left") == kMax + 1LL; }));
    host.advance(0.5);
    EXPECT_EQ(vesko->numberOfLeftChoices, kMax);  // read back, clamped into an int
    EXPECT_EQ(vesko->leftPercentage, 99);
}

TEST_F(StatsTest, FakeSourceTouchesNothingButStillShows) {
    seed("questions/Question4", {{"left", 2}, {"right", 1}});
    questionScene(4, StatisticType::fake);
    ASSERT_TRUE(runUntil([&] { return connected(); }));
    host.advance(0.2);
    vesko->SaveQuestionDataToDB(SideType::Right);
    EXPECT_TRUE(displayShows(SideType::Right));
    host.advance(0.2);
    EXPECT_EQ(vesko->numberOfLeftChoices, 50);  // never read
    EXPECT_EQ(vesko->numberOfRightChoices, 50);
    EXPECT_EQ(stored("questions/Question4", "left"), 2);  // never written
    EXPECT_EQ(stored("questions/Question4", "right"), 1);
}

// The store finds the display by what it shows, not by its class: one hidden with its canvas
// when the answer comes is left alone.
TEST_F(StatsTest, OnlyADisplayActiveWhenTheAnswerComesIsStarted) {
    questionScene(4, StatisticType::fake);
    host.frame();
    GameObject& canvas = *display->gameObject().parent();
    canvas.setActive(false);
    vesko->SaveQuestionDataToDB(SideType::Right);
    canvas.setActive(true);
    EXPECT_FALSE(displayShows(SideType::Right));
    vesko->SaveQuestionDataToDB(SideType::Right);
    EXPECT_TRUE(displayShows(SideType::Right));
    EXPECT_TRUE(host.log().errors().empty());
}

// The answer control may answer before the store has connected (a slow network); the answer
// still counts once the connection is up.
TEST_F(StatsTest, AnswerBeforeTheFirstReadStillCounts) {
    seed("questions/Question7", {{"left", 10}, {"right", 20}});
    questionScene(7);
    vesko->SaveQuestionDataToDB(SideType::Right);
    SaveLoadManager::Instance()->QuestionAnswered();  // the answer control moves on at once
    EXPECT_TRUE(displayShows(SideType::Right));
    // Read back for the question answered, not the one the progress moved on to.
    ASSERT_TRUE(runUntil([&] { return vesko->numberOfLeftChoices == 10; }));
    EXPECT_EQ(vesko->numberOfRightChoices, 21);
    EXPECT_EQ(vesko->leftPercentage, 32);
    EXPECT_EQ(stored("questions/Question7", "left"), 10);
    EXPECT_EQ(stored("questions/Question7", "right"), 21);
    EXPECT_FALSE(stored("questions/Question8", "left"));
}

TEST_F(StatsTest, AnswerHeldForTheConnectionSurvivesLeavingTheScene) {
    questionScene(4);
    host.frame();  // started: the connection check is under way, not yet seen
    vesko->SaveQuestionDataToDB(SideType::Left);
    host.world().destroy(vesko->gameObject());  // the player moves on before it connects
    host.frame();
    ASSERT_TRUE(runUntil([&] { return stored("questions/Question4", "left").has_value(); }));
    EXPECT_EQ(stored("questions/Question4", "left"), 51);
    EXPECT_EQ(stored("questions/Question4", "right"), 50);
}

TEST_F(StatsTest, AnswerLeavesOtherChildrenAlone) {
    seed("questions/Question2", {{"left", 3}, {"right", 4}, {"note", 9}});
    questionScene(2, StatisticType::fromVeskoDB, /*withDisplay=*/false);
    ASSERT_TRUE(runUntil([&] { return vesko->numberOfLeftChoices == 3; }));
    vesko->SaveQuestionDataToDB(SideType::Left);
    EXPECT_EQ(stored("questions/Question2", "left"), 4);
    EXPECT_EQ(stored("questions/Question2", "right"), 4);
    EXPECT_EQ(stored("questions/Question2", "note"), 9);
    host.advance(1.5);
    EXPECT_TRUE(host.log().errors().empty());  // no display in this scene: nothing to start
}

TEST_F(StatsTest, CounterThatIsNotAnIntegerCountsAsAbsent) {
    seed("questions/Question5", {{"right", 5}});
    storeText("questions/Question5", "left", "many");
    questionScene(5);
    ASSERT_TRUE(runUntil([&] { return vesko->numberOfRightChoices == 5; }));
    EXPECT_EQ(vesko->numberOfLeftChoices, 50);
    EXPECT_EQ(vesko->leftPercentage, 90);
    EXPECT_FALSE(host.log().errors().empty());
    EXPECT_EQ(databaseErrors(), 0);
}

// Scene 0 holds the persistent RootManager; scene 1 is any other scene.
class LaunchTest : public StatsTest {
  protected:
    void SetUp() override {
        StatsTest::SetUp();
        auto first = [](World& w) { w.createObject("RootManager").addComponent<RootManager>(); };
        auto other = [](World& w) { w.createObject("Other"); };
        host.world().setScenes({first, other});
        host.world().loadSceneNow(0);
    }
    std::optional<std::int64_t> logins() { return stored("userInfo/LoginCounter", "logins"); }
    void at(double seconds) {
        while (host.world().time() + 1e-9 < seconds) host.frame();
    }
};

TEST_F(LaunchTest, CountsOneLaunchTwoSecondsInEvenAfterTheSceneChanged) {
    at(1.0);
    Ref<VeskoManager> firstStore = VeskoManager::registered();
    host.world().loadScene(1);
    host.frame();
    EXPECT_FALSE(firstStore);  // gone with scene 0
    at(1.95);
    EXPECT_FALSE(logins());
    ASSERT_TRUE(runUntil([&] { return logins() == 1; }));
    EXPECT_GE(host.world().time(), 2.0);

    // Scene 0 again: its RootManager copy removes itself, so no second launch is counted.
    host.world().loadScene(0);
    host.frame();
    EXPECT_EQ(host.world().findObjectsOfType<RootManager>().size(), 1u);
    for (int i = 0; i < 300; ++i) {
        host.frame();
        std::this_thread::sleep_for(200us);
    }
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(databaseErrors(), 0);
}

TEST_F(LaunchTest, StoreThatStaysSeesTheCount) {
    seed("userInfo/LoginCounter", {{"logins", 41}});
    ASSERT_TRUE(runUntil([&] { return logins() == 42; }));
    Ref<VeskoManager> store = VeskoManager::registered();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->numberOfLogins, 42);
}

TEST_F(StatsTest, UnreachableDatabaseReadsAndWritesNothingAndStillShows) {
    connect("redis://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()));
    questionScene(6);
    host.world().createObject("RootManager").addComponent<RootManager>();
    ASSERT_TRUE(runUntil([&] { return databaseErrors() == 1; }));
    EXPECT_FALSE(connected());
    EXPECT_FALSE(vesko->questionDBRef);

    vesko->SaveQuestionDataToDB(SideType::Right);
    EXPECT_TRUE(displayShows(SideType::Right));
    EXPECT_EQ(vesko->leftPercentage, 50);
    // The launch counter connects for itself, fails the same way and gives up quietly.
    ASSERT_TRUE(runUntil([&] { return databaseErrors() == 2; }));
    host.advance(1);
    EXPECT_EQ(databaseErrors(), 2);  // no read was tried for the answer
    EXPECT_EQ(vesko->numberOfLogins, 0);
}

}  // namespace
