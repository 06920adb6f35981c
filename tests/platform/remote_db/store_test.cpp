// What the game relies on, on every back end: fresh nodes, the 50/50 start, extra children, the
// update that leaves others alone, and stored values that are not integers, read and counted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/engine/log.h"
#include "platform/remote_db/redis_server.h"
#include "platform/remote_db/remote_db.h"

namespace wyr::remote_db {
namespace {

using namespace std::chrono_literals;
using testing::RedisServer;

// Each StoreTest case runs once per kind. The two Redis kinds start the same sort of server and
// differ only in the redisIncrement setting, so the same expectations hold both increment modes to
// the result SQLite gives.
enum class Kind { Sqlite, RedisPipeline, RedisFunction };

// These strings end up in test names, where googletest accepts only letters, digits and
// underscores, so a new kind needs a unique name of that form. The "?" after the switch is not
// such a name; the three enumerators never reach it.
const char* toString(Kind kind) {
    switch (kind) {
        case Kind::Sqlite:
            return "Sqlite";
        case Kind::RedisPipeline:
            return "RedisPipeline";
        case Kind::RedisFunction:
            return "RedisFunction";
    }
    return "?";
}
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Kind.
void PrintTo(Kind kind, std::ostream* os) {
    *os << toString(kind);
}
std::string name(const ::testing::TestParamInfo<Kind>& info) {
    return toString(info.param);
}

// Waits, then reports a timeout or failure without ending the test, since EXPECT carries on. It
// returns the reference it was given: a temporary task passed in lives only to the end of the full
// expression, so callers copy the result with auto or chain on it at once.
template <class T>
const Task<T>& finished(const Task<T>& task) {
    EXPECT_TRUE(task.wait(10s)) << "task did not complete";
    EXPECT_TRUE(task.isSucceeded()) << task.errorDescription();
    return task;
}

// Each entry is child, default, delta. On a fresh node this stores left 50 + 0 = 50 and right 50 +
// 1 = 51; the entry with delta 0 is there so that its default gets written too.
const std::vector<Increment> kRightAnswer{{"left", 50, 0}, {"right", 50, 1}};
const std::vector<Increment> kLeftAnswer{{"left", 50, 1}, {"right", 50, 0}};

class StoreTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        log::resetLimits();  // the cases count rate-limited lines; earlier tests used them up
        Settings s;
        if (GetParam() == Kind::Sqlite) {
            // The process id and the test's name keep test processes running at the same time out
            // of each other's files.
            dir_ = std::filesystem::temp_directory_path() /
                   ("wyr_store_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // A leftover directory from an earlier process with the same id would otherwise supply
            // old counts.
            std::filesystem::remove_all(dir_);
            s.stats = "sqlite";
            s.dataDirectory = (dir_ / "data").string();  // created on first use
        } else {
            WYR_REQUIRE_REDIS_SERVER();
            ASSERT_TRUE(server_.start());
            s.stats = server_.url();
            s.redisIncrement = GetParam() == Kind::RedisFunction ? RedisIncrement::Function
                                                                 : RedisIncrement::Pipeline;
        }
        db_ = std::make_unique<Database>(s);
    }
    void TearDown() override {
        // The client goes before its directory is deleted. TearDown also runs when SetUp stopped
        // at a failed assertion; db_ is then still null, which reset() accepts.
        db_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Stores a text where a counter belongs, behind the client's back.
    void storeText(const std::string& path, const std::string& child, const std::string& text) {
        if (GetParam() == Kind::Sqlite) {
            // A second connection to the client's own file. The insert needs the stats table to be
            // there already, so tests write to the node through db_ before they call this.
            sqlite3* raw = nullptr;
            // A failed ASSERT returns from this helper only; the calling test goes on.
            ASSERT_EQ(sqlite3_open((dir_ / "data" / "stats.sqlite").c_str(), &raw), SQLITE_OK);
            std::string sql = "INSERT OR REPLACE INTO stats VALUES ('" + path + "', '" + child +
                              "', '" + text + "')";
            EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        } else {
            auto c = testing::rawRedis(server_.port());
            testing::rawCommand(c.get(), {"HSET", "wyr:" + path, child, text});
        }
    }

    // The stored value as text, read behind the client's back; "" when absent.
    std::string storedText(const std::string& path, const std::string& child) {
        if (GetParam() != Kind::Sqlite) {
            auto c = testing::rawRedis(server_.port());
            return testing::rawCommand(c.get(), {"HGET", "wyr:" + path, child});
        }
        sqlite3* raw = nullptr;
        std::string out;
        if (sqlite3_open((dir_ / "data" / "stats.sqlite").c_str(), &raw) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            sqlite3_prepare_v2(raw, "SELECT value FROM stats WHERE path = ?1 AND child = ?2", -1,
                               &q, nullptr);
            sqlite3_bind_text(q, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(q, 2, child.c_str(), -1, SQLITE_TRANSIENT);
            // With no matching row the step does not return SQLITE_ROW and out stays "". Asking
            // for the column as text turns a stored integer 51 into "51", so both back ends can be
            // compared as strings.
            if (sqlite3_step(q) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            // The statement has to be finalized first, because sqlite3_close refuses to close a
            // connection that still has one open.
            sqlite3_finalize(q);
        }
        // Also reached when the open failed: SQLite normally hands back a handle even then, and it
        // must be released.
        sqlite3_close(raw);
        return out;
    }

    DatabaseReference questions() { return db_->getReference("questions"); }

    // Set for SQLite only; TearDown takes an empty path to mean there is nothing to delete.
    std::filesystem::path dir_;
    RedisServer server_;
    std::unique_ptr<Database> db_;
};

TEST_P(StoreTest, BackEndAnswersTheDependencyCheck) {
    auto task = finished(db_->checkAsync());
    EXPECT_EQ(task.result(), DependencyStatus::Available);
    EXPECT_EQ(task.errorDescription(), "");
}

TEST_P(StoreTest, NewQuestionReadsNothingThenOneRightAnswerStoresFiftyAndFiftyOne) {
    auto node = questions().child("Question7");
    EXPECT_EQ(node.path(), "questions/Question7");
    auto before = finished(node.getValueAsync());
    EXPECT_FALSE(before.result().exists());
    EXPECT_TRUE(before.result().children().empty());

    auto inc = finished(node.incrementChildrenAsync(kRightAnswer));
    EXPECT_FALSE(inc.result().hasChild("left"));  // delta 0: only its default was written
    EXPECT_EQ(inc.result().childValue("right"), 51);

    auto after = finished(node.getValueAsync());
    EXPECT_EQ(after.result().key(), "Question7");
    ASSERT_EQ(after.result().children().size(), 2u);
    EXPECT_EQ(after.result().childValue("left"), 50);
    EXPECT_EQ(after.result().childValue("right"), 51);
}

TEST_P(StoreTest, IncrementAndUpdateLeaveOtherChildrenAlone) {
    // Left goes 3 + 1 = 4, as the default of 50 counts only for a missing child. Right stays 4
    // under its delta of 0 until the second update makes it 10, and note is never named again.
    // Question20 is read at the end because its name begins with this one's.
    auto node = questions().child("Question2");
    finished(node.updateChildrenAsync({{"left", 3}, {"right", 4}, {"note", 9}}));
    finished(node.incrementChildrenAsync(kLeftAnswer));
    finished(node.updateChildrenAsync({{"right", 10}}));
    auto t = finished(node.getValueAsync());
    EXPECT_EQ(t.result().childValue("left"), 4);
    EXPECT_EQ(t.result().childValue("right"), 10);
    EXPECT_EQ(t.result().childValue("note"), 9);
    // A sibling node is untouched.
    EXPECT_FALSE(finished(questions().child("Question20").getValueAsync()).result().exists());
}

// With default 0 and delta 1 the first launch gives 0 + 1 = 1 and the second 2; the snapshot an
// increment returns already includes that increment.
TEST_P(StoreTest, LaunchCounterStartsAtZero) {
    auto counter = db_->getReference("userInfo").child("LoginCounter");
    EXPECT_EQ(
        finished(counter.incrementChildrenAsync({{"logins", 0, 1}})).result().childValue("logins"),
        1);
    EXPECT_EQ(
        finished(counter.incrementChildrenAsync({{"logins", 0, 1}})).result().childValue("logins"),
        2);
    EXPECT_EQ(finished(counter.getValueAsync()).result().childValue("logins"), 2);
}

TEST_P(StoreTest, ValueThatIsNotAnIntegerIsLeftOutWithAnErrorLine) {
    auto node = questions().child("Question3");
    finished(node.updateChildrenAsync({{"right", 5}}));
    storeText("questions/Question3", "left", "abc");
    // The whole list of errors is compared below, so a second line for the same read would fail
    // the test as well.
    LogCapture capture;
    auto t = finished(node.getValueAsync());
    EXPECT_FALSE(t.result().hasChild("left"));
    EXPECT_EQ(t.result().childValue("right"), 5);
    EXPECT_EQ(capture.errors(),
              std::vector<std::string>{"remote_db: questions/Question3/left holds a value that is "
                                       "not an integer; left out of the snapshot"});
}

// An increment treats such a value like a missing child: an answer for its side starts it again
// from the default, with one error line, and a delta of 0 leaves it alone (it reads as absent).
// The other children of the request count as usual, then and afterwards.
TEST_P(StoreTest, IncrementRestartsAValueThatIsNotAnInteger) {
    struct Case {
        const char* name;
        std::vector<Increment> increments;
        std::string left, right;  // stored right after the request
    };
    // Left holds "abc" and right 7 before each request. A left answer restarts left at 50 + 1 = 51
    // and leaves right at 7; a right answer has delta 0 for left, so "abc" stays while right
    // becomes 8.
    const std::vector<Case> cases{
        {"left answer", kLeftAnswer, "51", "7"},
        {"right answer", kRightAnswer, "abc", "8"},
        {"both sides", {{"left", 50, 1}, {"right", 50, 1}}, "51", "8"},
    };
    // The cases share one store, so each takes its own node, Question41 to Question43, and none
    // sees another's counts.
    int question = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "questions/Question" + std::to_string(++question);
        auto node = db_->getReference(path);
        finished(node.updateChildrenAsync({{"right", 7}}));
        storeText(path, "left", "abc");
        LogCapture capture;
        auto inc = finished(node.incrementChildrenAsync(c.increments));
        EXPECT_EQ(storedText(path, "left"), c.left);
        EXPECT_EQ(storedText(path, "right"), c.right);
        for (const Increment& i : c.increments) {
            // A child with delta 0 is not in the returned snapshot, so there is nothing to compare
            // with the store.
            if (i.delta == 0) continue;
            EXPECT_EQ(std::to_string(inc.result().childValue(i.child).value_or(-1)),
                      storedText(path, i.child));
        }
        // One more answer for each side shows that the node counts normally again. Where left was
        // restarted it goes 51 to 52; where "abc" was left alone, this left answer does the
        // restart and gives 51. Right gains one in either case.
        finished(node.incrementChildrenAsync(kLeftAnswer));
        finished(node.incrementChildrenAsync(kRightAnswer));
        auto after = finished(node.getValueAsync());
        EXPECT_EQ(after.result().childValue("left"), c.left == "abc" ? 51 : 52);
        EXPECT_EQ(after.result().childValue("right"), std::stoll(c.right) + 1);
        // The capture spans all three increments and the read, so exactly one restart is logged
        // per node: in the first request, or in the later left answer when the first had delta 0
        // for left.
        EXPECT_EQ(capture.errors(), std::vector<std::string>{"remote_db: " + path +
                                                             "/left held a value that is not an "
                                                             "integer; it restarts from 50"});
    }
}

TEST_P(StoreTest, TreeReadNestsEveryNodeBelowAndNothingBeside) {
    // The names are chosen to overlap: Question1 begins Question10, and questions begins
    // questionsOld. Matching on the bare prefix would mix up nodes or bring questionsOld into the
    // tree.
    finished(questions().child("Question1").incrementChildrenAsync(kLeftAnswer));
    finished(questions().child("Question10").incrementChildrenAsync(kRightAnswer));
    finished(db_->getReference("questionsOld/Question1").incrementChildrenAsync(kLeftAnswer));
    finished(db_->getReference("userInfo/LoginCounter").incrementChildrenAsync({{"logins", 0, 1}}));
    auto t = finished(questions().getTreeAsync());
    const DataSnapshot& tree = t.result();
    ASSERT_EQ(tree.children().size(), 2u);
    EXPECT_EQ(tree.children()[0].key(), "Question1");
    EXPECT_EQ(tree.children()[1].key(), "Question10");
    EXPECT_EQ(tree.child("Question1").childValue("left"), 51);
    EXPECT_EQ(tree.child("Question10").childValue("right"), 51);

    // Read from above questions, the tree also holds the nodes left out before, each nested one
    // level per path segment.
    auto all = finished(db_->getReference("").getTreeAsync());
    EXPECT_EQ(all.result().child("userInfo").child("LoginCounter").childValue("logins"), 1);
    EXPECT_TRUE(all.result().child("questionsOld").hasChild("Question1"));
}

// Every TEST_P above runs three times, under names such as
// BackEnds/StoreTest.LaunchCounterStartsAtZero/Sqlite, so a filter can pick out one back end.
INSTANTIATE_TEST_SUITE_P(BackEnds, StoreTest,
                         ::testing::Values(Kind::Sqlite, Kind::RedisPipeline, Kind::RedisFunction),
                         name);

}  // namespace
}  // namespace wyr::remote_db
