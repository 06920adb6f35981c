// The sorting quiz through the game binary: `--scene 5` and a script that answers every item it is
// shown. Each round replays the answers found so far, dumps the screen, reads the prompt and the
// two answers, and takes the correct side from the catalogue; the finished script then plays the
// whole game to the end panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "minigames/slide_to_side/SlideCatalogue.h"
#include "platform/store/key_value_store.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kGame = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
const fs::path kScripts = fs::path(__FILE__).parent_path();

struct Screen {
    std::string question, left, right, leftCount;
    bool sliderShown = false;
};

class SlideToSideApp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kGame)) GTEST_SKIP() << "no app binary at " << kGame;
        dir_ = fs::temp_directory_path() /
               ("wyr_slide_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs `script` on a fresh data directory; the output's JSON lines.
    testsupport::Outcome play(const std::string& script, const std::string& name) {
        const fs::path data = dir_ / (name + "-data");
        fs::remove_all(data);
        fs::create_directories(data);
        // A start from the map has saved "miniGameEnum"; its value does not matter.
        if (fromTheMap_)
            wyr::openSqliteStore((data / "progress.sqlite").string())->setInt("miniGameEnum", 4);
        std::ofstream(dir_ / (name + ".wyr")) << script;
        return run(dir_ / (name + ".wyr"), data);
    }

    testsupport::Outcome run(const fs::path& script, const fs::path& data) {
        return testsupport::run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kGame.string() +
                                "' --headless --scene 5 --seed 11 --data-dir '" + data.string() +
                                "' --script '" + script.string() + "'");
    }

    static Screen lastDump(const std::string& output) {
        Screen s;
        std::istringstream lines(output);
        json dump;
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"event\":\"dump\"") != std::string::npos) dump = json::parse(line);
        for (const json& o : dump.value("objects", json::array())) {
            const std::string path = o.value("path", "");
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::string text = o.value("text", "");
            if (name == "SlideQuestionText") s.question = text;
            if (name == "SlideLeftAnswerText") s.left = text;
            if (name == "SlideRightAnswerText") s.right = text;
            if (name == "SlideLeftText") s.leftCount = text;
            if (name == "SlideSlider") s.sliderShown = true;
        }
        return s;
    }

    // Plays every item correctly, reading each from the screen; returns the script, the count and
    // the category played.
    std::string answerEverything(int& answered, std::set<QuestionSlideTitleType>& played) {
        const auto catalogue = slide_catalogue::load(content::assetDirectory());
        EXPECT_TRUE(catalogue.ok());
        std::string script = "wait 0.5\nexpect scene 5\n";
        answered = 0;
        for (int round = 0; round <= 25; ++round) {
            testsupport::Outcome r = play(script + "dump\n", "round");
            EXPECT_EQ(r.status, 0) << r.output;
            const Screen s = lastDump(r.output);
            if (s.leftCount == "0 left") break;
            const QuestionSlideToSideSO* item = nullptr;
            for (const QuestionSlideToSideSO& q : catalogue.items)
                if (q.question == s.question && q.leftAnswer == s.left && q.rightAnswer == s.right)
                    item = &q;
            if (!item) {
                ADD_FAILURE() << "not in the catalogue: " << s.question << " / " << s.left << " / "
                              << s.right;
                break;
            }
            played.insert(item->title);
            const bool left = item->correctSide == SideType::Left;
            script += "expect text SlideQuestionText " + item->question + "\n" +
                      "drag SlideSlider/Handle to " + (left ? "-480" : "480") +
                      ",-760 over 0.2\nwait 0.3\n";
            ++answered;
        }
        return script;
    }

    fs::path dir_;
    bool fromTheMap_ = false;
};

class SlideToSidePlay : public SlideToSideApp, public ::testing::WithParamInterface<bool> {};

TEST_P(SlideToSidePlay, EveryItemAnsweredCorrectlyPaysTwentyEachAtThePanel) {
    fromTheMap_ = GetParam();
    int answered = 0;
    std::set<QuestionSlideTitleType> played;
    std::string script = answerEverything(answered, played);
    // Every category holds more than 25 items, so 25 are played.
    EXPECT_EQ(answered, 25);
    ASSERT_EQ(played.size(), 1u);
    // A first play (no "miniGameEnum") sorts fruit and vegetables; from the map a draw decides.
    if (!fromTheMap_) {
        EXPECT_EQ(*played.begin(), QuestionSlideTitleType::FruitOrVegetables);
    }
    const std::string coins = std::to_string(20 * answered);
    script +=
        "expect text SlideLeftText 0 left\n"
        "wait 1.2\n"
        "expect text SlideCorrectBanner " +
        std::to_string(answered) +
        " Correct\n"
        "wait 2.5\n"
        "expect active SlideCorrectBanner false\n"
        "expect active SlideSlider false\n"
        "expect text MiniGameCoinText " +
        coins +
        "\n"
        "wait 4.2\n"
        "tap MiniGameNextButton\n"
        "wait 0.5\n"
        "expect scene 3\n"
        "expect key money " +
        coins + "\n";
    testsupport::Outcome r = play(script, "full");
    EXPECT_EQ(r.status, 0) << script << "\n" << r.output;
    EXPECT_NE(r.output.find("\"event\":\"done\""), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Starts, SlideToSidePlay, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FromTheMap" : "FirstPlay"; });

// The README's screenshots come from this script; run in a scratch folder, its docs/ is there.
TEST_F(SlideToSideApp, ScreenshotScriptHolds) {
    fs::create_directories(dir_ / "docs");
    fs::create_directories(dir_ / "data");
    testsupport::Outcome r = testsupport::run(
        "cd '" + dir_.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
        kGame.string() + "' --headless --scene 5 --seed 11 --size 225x487 --data-dir data" +
        " --script '" + (kScripts / "slide_to_side_screens.wyr").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"level\":\"error\""), std::string::npos) << r.output;
    for (const char* shot : {"instructions", "correct", "item", "banner"})
        EXPECT_GT(fs::file_size(dir_ / "docs" / ("slide-" + std::string(shot) + ".png")), 1000u)
            << shot;
}

}  // namespace
