// A first launch through the app binary on a seeded statistics store: the drag tutorial at level
// 1, question 1, an answer by dragging, a slider question in scene 1 and back to scene 2, with the
// shares and coins the seeded counters imply (tests/qa/drag_first_launch.wyr). Skipped when the
// binary has not been built.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

// The embedded store's table, as the game makes it, with the counters of the first questions.
bool seed(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
    const char* sql =
        "CREATE TABLE IF NOT EXISTS stats (path TEXT NOT NULL, child TEXT NOT NULL, value,"
        " PRIMARY KEY (path, child)) WITHOUT ROWID;"
        "INSERT INTO stats VALUES ('questions/Question1','left',30),"
        "('questions/Question1','right',70),('questions/Question2','left',120),"
        "('questions/Question2','right',80),('questions/Question3','left',10),"
        "('questions/Question3','right',10);";
    bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

TEST(DragAppTest, FirstLaunchDragsThenSlidesThenDragsWithTheSeededShares) {
    const fs::path wyr = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
    if (!fs::exists(wyr)) GTEST_SKIP() << "no app binary at " << wyr;
    const fs::path dir = fs::temp_directory_path() / ("wyr_drag_app_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "docs");  // the script's screenshots land here
    ASSERT_TRUE(seed(dir / "data" / "stats.sqlite"));

    testsupport::Outcome r = testsupport::run(
        "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
        wyr.string() + "' --headless --seed 3 --size 450x975 --data-dir '" +
        (dir / "data").string() + "' --script '" +
        (kSource / "tests/qa/drag_first_launch.wyr").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"event\":\"done\",\"failed\":0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"level\":\"error\""), std::string::npos) << r.output;
    for (const char* shot : {"drag-tutorial.png", "drag-held.png", "drag-answered.png"})
        EXPECT_GT(fs::file_size(dir / "docs" / shot), 1000u) << shot;
    fs::remove_all(dir);
}

}  // namespace
