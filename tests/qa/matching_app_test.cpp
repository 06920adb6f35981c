// The matching game through the game binary: `--scene 4` and tests/qa/matching.wyr, which drags
// a wrong pair and then all 25 pairs by the circles' names (seed 1), watches the double-coin
// video on the end panel and leaves with 1000 coins. The script is made by
// tests/qa/make_matching_script.py from the binary itself; remake it when scene 4 changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/key_value_store.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
const fs::path kScripts = fs::path(__FILE__).parent_path();

TEST(MatchingApp, PlaysTheWholeGameByNameAndLeavesWithTheDoubledCoins) {
    ASSERT_TRUE(fs::exists(kGame)) << "build the game first: " << kGame;
    const fs::path data =
        fs::temp_directory_path() / ("wyr_matching_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    const testsupport::Outcome r =
        testsupport::run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kGame.string() +
                         "' --headless --scene 4 --seed 1 --data-dir '" + data.string() +
                         "' --script '" + (kScripts / "matching.wyr").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output.substr(r.output.size() > 6000 ? r.output.size() - 6000 : 0);
    EXPECT_NE(r.output.find("\"event\":\"done\",\"failed\":0"), std::string::npos);
    auto store = wyr::openSqliteStore((data / "progress.sqlite").string());
    EXPECT_EQ(store->getInt("money"), 1000);
    EXPECT_EQ(store->getInt("mg0"), 1);
    fs::remove_all(data);
}

// The same game in a real window on X's virtual frame buffer, played with the X mouse: the
// press on a start circle, the finger dragged over an end circle, the release there. A wrong
// pair is judged as one, then a right one matches. The circles are found where a headless run
// of the same seed shows them.
TEST(MatchingApp, TheMouseInARealWindowMatchesAPair) {
    ASSERT_TRUE(fs::exists(kGame)) << "build the game first: " << kGame;
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    const fs::path dir = fs::temp_directory_path() / ("wyr_mouse_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "probe");
    fs::create_directories(dir / "window");
    std::ofstream(dir / "probe.wyr") << "wait 0.5\ndump\n";
    const testsupport::Outcome probe =
        testsupport::run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kGame.string() +
                         "' --headless --scene 4 --seed 1 --data-dir '" + (dir / "probe").string() +
                         "' --script '" + (dir / "probe.wyr").string() + "'");
    ASSERT_EQ(probe.status, 0) << probe.output;
    std::map<int, std::pair<int, int>> starts, ends;  // pair K: canvas centre of its circle
    std::istringstream lines(probe.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"event\":\"dump\"") == std::string::npos) continue;
        const nlohmann::json dump = nlohmann::json::parse(line);
        for (const auto& o : dump["objects"]) {
            const std::string path = o["path"];
            const int x = o["at"][0], y = o["at"][1];
            for (auto [prefix, side] :
                 {std::pair{"Canvas/StartCircle", &starts}, std::pair{"Canvas/EndCircle", &ends}}) {
                const std::string p = prefix;
                if (path.starts_with(p) && path.find('/', p.size()) == std::string::npos &&
                    std::abs(x) < 560)
                    (*side)[std::stoi(path.substr(p.size()))] = {x, y};
            }
        }
    }
    int right = 0;
    for (auto& [k, at] : starts)
        if (ends.count(k)) right = k;
    ASSERT_NE(right, 0) << probe.output;
    int wrongEnd = 0;
    for (auto& [k, at] : ends)
        if (k != right) wrongEnd = k;
    ASSERT_NE(wrongEnd, 0);

    // A 450 x 975 window shows the canvas at 0.4 pixels a unit, centred.
    auto drag = [](std::pair<int, int> a, std::pair<int, int> b) {
        auto px = [](std::pair<int, int> c) {
            return std::to_string(static_cast<int>(225 + 0.4 * c.first)) + " " +
                   std::to_string(static_cast<int>(487.5 - 0.4 * c.second));
        };
        return "'" + px(a) + " " + px(b) + "'";
    };
    std::ofstream(dir / "window" / "window.json") << R"({"x":0,"y":0,"w":450,"h":975})";
    // X's own libraries leak at exit, which is not ours to judge under the leak checker.
    const testsupport::Outcome played = testsupport::run(
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
        "'-screen 0 600x1100x24' '" +
        (kScripts / "mouse_drags.sh").string() + "' '" + (dir / "window").string() + "' " +
        drag(starts[right], ends[wrongEnd]) + " " + drag(starts[right], ends[right]) + " -- '" +
        kGame.string() + "' --scene 4 --seed 1");
    ASSERT_EQ(played.status, 0) << played.output;
    std::ifstream log(dir / "window" / "wyr.log");
    std::vector<std::string> judged;
    for (std::string line; std::getline(log, line);)
        if (line.ends_with("matched!!!")) judged.push_back(line);
    EXPECT_EQ(judged, (std::vector<std::string>{"not matched!!!", "matched!!!"}));
    fs::remove_all(dir);
}

}  // namespace
