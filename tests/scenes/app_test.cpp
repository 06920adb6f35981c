// The app binary on scene 1: a scripted QA run, `--check-content`, and a start with broken
// content. Skipped when the binary has not been built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = WYR_DEFAULT_ASSET_DIR;
const fs::path kSource = kAssets.parent_path();

using testsupport::Outcome;
using testsupport::run;

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wyr_ = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
        if (!fs::exists(wyr_)) GTEST_SKIP() << "no app binary at " << wyr_;
        dir_ = fs::temp_directory_path() /
               ("wyr_app_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // Everything the run keeps (progress, statistics, log) stays in the test's own directory.
    std::string app(const std::string& args, const std::string& env = {}) {
        return "cd '" + kSource.string() +
               "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy WYR_DATA_DIR='" +
               (dir_ / "data").string() + "' " + env + " '" + wyr_.string() + "' " + args;
    }
    // An asset directory whose questions file is `questions`; art and the other data are the real
    // ones.
    std::string brokenAssets(const std::string& questions, const std::string& figures = {}) {
        fs::path a = dir_ / "assets";
        fs::create_directories(a / "data");
        fs::create_directory_symlink(kAssets / "art", a / "art");
        fs::create_directory_symlink(kAssets / "audio", a / "audio");
        fs::copy_file(kAssets / "data" / "cards.json", a / "data" / "cards.json");
        if (figures.empty())
            fs::copy_file(kAssets / "data" / "figures.json", a / "data" / "figures.json");
        else
            std::ofstream(a / "data" / "figures.json") << figures;
        fs::copy_file(kAssets / "data" / "slide_to_side.json", a / "data" / "slide_to_side.json");
        std::ofstream(a / "data" / "questions.json") << questions;
        return a.string();
    }

    fs::path wyr_, dir_;
};

TEST_F(AppTest, ScriptedAnswerRunPasses) {
    Outcome r = run(app("--headless --scene 1 --script tests/qa/first_answer.wyr --data-dir '" +
                        (dir_ / "data").string() + "'"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"event\":\"done\""), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
}

TEST_F(AppTest, CheckContentPassesOnTheShippedContent) {
    Outcome r = run(app("--check-content"));
    EXPECT_EQ(r.status, 0) << r.output;
    // The counts follow the content files; the summary line is what is checked here.
    EXPECT_EQ(r.output.rfind("content ok: ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(" figures, "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" cards, "), std::string::npos) << r.output;
}

TEST_F(AppTest, BrokenContentIsNamedAndStopsTheStartCleanly) {
    const std::string assets = brokenAssets(
        R"({"questions": [{"questionNo": 1, "mechanic": "Slider", "keyword": "k", "leftOption": "",)"
        R"( "rightOption": "b", "picture": "q_space", "genericGuy": false}]})");
    const std::string problem = "questions.json record 1: leftOption is empty";
    const std::string env = "WYR_ASSET_DIR='" + assets + "'";

    Outcome check = run(app("--check-content", env));
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find(problem), std::string::npos) << check.output;

    // The game itself stops before its first scene with the same message: an exit, not a crash.
    // The window checks the content on its loader thread while the display connects.
    const std::string shot = "--screenshot '" + (dir_ / "shot.png").string() + "' --scene 1";
    for (const std::string& mode :
         {std::string("--headless --seconds 1 --scene 1"), shot, std::string("--frames 1")}) {
        Outcome start = run(app(mode + " --data-dir '" + (dir_ / "data").string() + "'", env));
        EXPECT_EQ(start.status, 1) << mode << "\n" << start.output;
        EXPECT_NE(start.output.find(problem), std::string::npos) << mode << "\n" << start.output;
    }
}

// A drag-and-drop question must name a figure the player can take in hand, with both its looks.
TEST_F(AppTest, CheckContentRefusesADragQuestionWithoutAPlayableFigure) {
    const std::string questions =
        R"({"questions": [{"questionNo": 1, "mechanic": "DragDrop", "keyword": "k", )"
        R"("leftOption": "a", "rightOption": "b", "figure": "unicorn"}, )"
        R"({"questionNo": 2, "mechanic": "DragDrop", "keyword": "k", "leftOption": "c", )"
        R"("rightOption": "d", "figure": "cat"}, )"
        R"({"questionNo": 3, "mechanic": "DragDrop", "keyword": "k", "leftOption": "e", )"
        R"("rightOption": "f", "figure": "astronaut"}]})";
    const std::string figures =
        R"({"figures": [{"name": "cat", "pair": "canvas", "idle": "figure_cat_idle"}, )"
        R"({"name": "astronaut", "pair": "world", "idle": "figure_astronaut_idle", )"
        R"("held": "figure_astronaut_held"}]})";
    Outcome r =
        run(app("--check-content", "WYR_ASSET_DIR='" + brokenAssets(questions, figures) + "'"));
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* problem :
         {"figures.json record 1: held is missing",
          "questions.json record 1: figure \"unicorn\" is not one of figures.json",
          "questions.json record 2: figure \"cat\" is not one of figures.json"})
        EXPECT_NE(r.output.find(problem), std::string::npos) << problem << "\n" << r.output;
    EXPECT_EQ(r.output.find("record 3"), std::string::npos) << r.output;
}

}  // namespace
