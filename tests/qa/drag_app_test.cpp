// Scene 2 through the app binary on a seeded statistics store. A first launch: the drag tutorial
// at level 1, question 1, an answer by dragging a world figure, a slider question in scene 1 and
// back to scene 2, with the shares and coins the seeded counters imply
// (tests/qa/drag_first_launch.wyr). A figure of the canvas pair, from saved progress: let go
// elsewhere, then dropped on a side (tests/qa/drag_canvas.wyr). Skipped when the binary has not
// been built.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/key_value_store.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

// The embedded store's table, as the game makes it, with the given rows of counters.
bool seed(const fs::path& file, const std::string& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
    const std::string sql =
        "CREATE TABLE IF NOT EXISTS stats (path TEXT NOT NULL, child TEXT NOT NULL, value,"
        " PRIMARY KEY (path, child)) WITHOUT ROWID;"
        "INSERT INTO stats VALUES " +
        rows + ";";
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

testsupport::Outcome play(const fs::path& wyr, const fs::path& dir, const char* script, int scene) {
    return testsupport::run("cd '" + dir.string() +
                            "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + wyr.string() +
                            "' --headless --seed 3 --size 450x975 --scene " +
                            std::to_string(scene) + " --data-dir '" + (dir / "data").string() +
                            "' --script '" + (kSource / "tests/qa" / script).string() + "'");
}

int count(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++n;
    return n;
}

// A figure taken by a side answers as the slider does: the choice sound with its light haptic,
// once per answer.
constexpr const char* kChoiceHaptic = "\"text\":\"haptic: light impact\"";

void expectClean(const testsupport::Outcome& r) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"event\":\"done\",\"failed\":0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"level\":\"error\""), std::string::npos) << r.output;
}

TEST(DragAppTest, FirstLaunchDragsThenSlidesThenDragsWithTheSeededShares) {
    const fs::path wyr = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
    if (!fs::exists(wyr)) GTEST_SKIP() << "no app binary at " << wyr;
    const fs::path dir = fs::temp_directory_path() / ("wyr_drag_app_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "docs");  // the script's screenshots land here
    ASSERT_TRUE(seed(dir / "data" / "stats.sqlite",
                     "('questions/Question1','left',30),('questions/Question1','right',70),"
                     "('questions/Question2','left',120),('questions/Question2','right',80),"
                     "('questions/Question3','left',10),('questions/Question3','right',10)"));
    testsupport::Outcome r = play(wyr, dir, "drag_first_launch.wyr", 0);
    expectClean(r);
    EXPECT_EQ(count(r.output, kChoiceHaptic), 3) << "two drops and a slider answer";
    for (const char* shot : {"drag-tutorial.png", "drag-held.png", "drag-answered.png"})
        EXPECT_GT(fs::file_size(dir / "docs" / shot), 1000u) << shot;
    fs::remove_all(dir);
}

// The canvas pair's first figure is the cat of question 15, the last question of level 5.
TEST(DragAppTest, CanvasFigureSpringsHomeThenDropsOnTheLeftWithTheSeededShares) {
    const fs::path wyr = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
    if (!fs::exists(wyr)) GTEST_SKIP() << "no app binary at " << wyr;
    const fs::path dir =
        fs::temp_directory_path() / ("wyr_drag_canvas_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        auto progress = wyr::openSqliteStore((dir / "data" / "progress.sqlite").string());
        ASSERT_TRUE(progress);
        progress->setInt("level", 5);
        progress->setInt("question", 15);
    }
    ASSERT_TRUE(seed(dir / "data" / "stats.sqlite",
                     "('questions/Question15','left',90),('questions/Question15','right',10)"));
    testsupport::Outcome r = play(wyr, dir, "drag_canvas.wyr", 1);
    expectClean(r);
    EXPECT_EQ(count(r.output, kChoiceHaptic), 1) << "the drop; letting go elsewhere is silent";
    fs::remove_all(dir);
}

}  // namespace
