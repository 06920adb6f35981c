// The built wyr binary: exit statuses and what it prints, run in a temporary data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("wyr_app_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs wyr with `args` (and `env` before it); returns the exit status.
    int wyr(const std::string& args, const std::string& env = "") {
        std::string cmd = env + " " + std::string(WYR_TEST_BINARY_DIR) + "/wyr --data-dir " +
                          dir_.string() + " " + args + " >" + (dir_ / "out").string() + " 2>" +
                          (dir_ / "err").string();
        int rc = std::system(cmd.c_str());
        out_ = slurp(dir_ / "out");
        err_ = slurp(dir_ / "err");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    fs::path script(const std::string& text) {
        fs::path p = dir_ / "qa.txt";
        std::ofstream(p) << text;
        return p;
    }

    fs::path dir_;
    std::string out_, err_;
};

TEST_F(AppTest, PassingScriptExitsZeroWithJsonLines) {
    EXPECT_EQ(
        wyr("--headless --seed 7 --script " + script("wait 0.2\nexpect scene 0\ndump\n").string()),
        0)
        << out_;
    EXPECT_NE(out_.find(R"("event":"scene","index":0)"), std::string::npos) << out_;
    EXPECT_NE(out_.find(R"("ok":true)"), std::string::npos);
    EXPECT_NE(out_.find(R"("event":"dump")"), std::string::npos);
    EXPECT_EQ(err_, "") << "log lines go to standard output as JSON";
    EXPECT_TRUE(fs::exists(dir_ / "wyr.log"));
    EXPECT_TRUE(fs::exists(dir_ / "progress.sqlite"));
}

TEST_F(AppTest, FailingExpectExitsOneAndSaysWhy) {
    EXPECT_EQ(wyr("--headless --seed 7 --script " + script("expect scene 3\n").string()), 1);
    EXPECT_NE(out_.find("scene is 0, expected 3"), std::string::npos) << out_;
    EXPECT_EQ(wyr("--headless --script " + script("tap NoSuchThing\n").string()), 1);
    EXPECT_NE(out_.find("no active object named NoSuchThing"), std::string::npos) << out_;
    EXPECT_EQ(wyr("--headless --script " + script("fly away\n").string()), 2);
    EXPECT_NE(out_.find("line 1: unknown command"), std::string::npos) << out_;
}

TEST_F(AppTest, HeadlessAndScreenshotRuns) {
    EXPECT_EQ(wyr("--headless --seconds 1 --seed 1"), 0) << err_;
    fs::path png = dir_ / "shot.png";
    EXPECT_EQ(wyr("--screenshot " + png.string() + " --at 0.5 --size 90x195"), 0) << err_;
    EXPECT_EQ(slurp(png).substr(1, 3), "PNG");
    EXPECT_EQ(wyr("--scene 99 --headless"), 2);
    EXPECT_EQ(wyr("--size big"), 2);
}

// Times that are not finite or out of reason, a script that is no file or has no end, an empty
// screenshot name: refused with exit 2 and one reason, never run.
TEST_F(AppTest, UnreasonableTimesAndFilesAreRefused) {
    for (std::string args :
         {"--headless --seconds nan", "--headless --seconds inf", "--headless --seconds 1e10",
          "--headless --seconds -1", "--screenshot x.png --at nan", "--screenshot x.png --at 1e300",
          "--screenshot ''", "--headless --script ''"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(wyr(args), 2);
        EXPECT_NE(err_.find("usage: wyr"), std::string::npos) << err_;
    }
    for (std::string file : {dir_.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(wyr("--headless --script " + file), 2);
        EXPECT_NE(out_.find("cannot read script " + file + ": not a regular file"),
                  std::string::npos)
            << out_;
    }
    EXPECT_EQ(wyr("--headless --script " + script("wait 0.1\nwait inf\n").string()), 2);
    EXPECT_NE(out_.find("line 2: wait needs seconds"), std::string::npos) << out_;
}

// A data directory that is a file, or below one: nothing can be read or kept there, so the run
// is refused with one line naming it instead of a line for every file it would have used.
TEST_F(AppTest, DataDirectoryThatIsAFileIsOneLine) {
    std::ofstream(dir_ / "plain") << "not a directory";
    for (const fs::path& data : {dir_ / "plain", dir_ / "plain" / "wyr"}) {
        SCOPED_TRACE(data.string());
        EXPECT_EQ(wyr("--headless --seconds 1 --data-dir " + data.string()), 2);
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_EQ(err_.find("wyr: the data directory " + data.string() + " cannot be used ("), 0u)
            << err_;
        EXPECT_EQ(out_, "");
    }
    EXPECT_EQ(slurp(dir_ / "plain"), "not a directory");
}

TEST_F(AppTest, NoDisplayIsOneLinePointingToHeadless) {
    EXPECT_EQ(wyr("", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 2);
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_NE(err_.find("--headless"), std::string::npos) << err_;
    EXPECT_NE(err_.find("xvfb-run"), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
}

TEST_F(AppTest, HelpAndVersionGoToStandardOutputUnknownFlagsToStandardError) {
    EXPECT_EQ(wyr("--help"), 0);
    EXPECT_TRUE(out_.starts_with("usage: wyr")) << out_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(wyr("--version"), 0);
    EXPECT_EQ(out_, "wyr " WYR_VERSION "\n");
    EXPECT_EQ(wyr("--fly"), 2);
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find("unknown option '--fly'"), std::string::npos) << err_;
    EXPECT_NE(err_.find("usage: wyr"), std::string::npos) << err_;
}

// A real window on X's virtual frame buffer, with the sound driver SDL picks (no sound card
// here, in CI either): one warning from the game and none of the sound library's own lines;
// the place and size saved last time come back, fitted to a smaller screen.
TEST_F(AppTest, WindowStartsQuietlyAndComesBackWhereItWasWithinTheScreen) {
    if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "needs xvfb-run";
    std::ofstream(dir_ / "window.json") << R"({"x":5000,"y":-300,"w":900,"h":3000})";
    // X's own libraries leak at exit, which is not ours to judge under the leak checker.
    const std::string env =
        "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
        "'-screen 0 640x800x24'";
    ASSERT_EQ(wyr("--frames 5", env), 0) << err_;
    EXPECT_EQ(err_.find("ALSA lib"), std::string::npos) << err_;
    size_t warnings = 0;
    for (size_t at = 0; (at = err_.find("[warning]", at)) != std::string::npos; ++at) ++warnings;
    EXPECT_LE(warnings, 1u) << err_;
    EXPECT_EQ(err_.find("[error]"), std::string::npos) << err_;
    const std::string saved = slurp(dir_ / "window.json");
    auto field = [&](const std::string& k) {
        auto at = saved.find("\"" + k + "\":");
        return at == std::string::npos ? -1 : std::stoi(saved.substr(at + k.size() + 3));
    };
    EXPECT_LE(field("w"), 640) << saved;
    EXPECT_LE(field("h"), 800) << saved;
    EXPECT_GE(field("x"), 0) << saved;
    EXPECT_GE(field("y"), 0) << saved;
    EXPECT_LE(field("x") + field("w"), 640) << saved;
    EXPECT_LE(field("y") + field("h"), 800) << saved;
}

}  // namespace
