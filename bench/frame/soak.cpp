// Memory over a long scripted run: level cycles played on the headless host the way the app's
// QA runs drive it (manual clock at 60 frames a second, the captured log kept to the window the
// app keeps, the store waited for), with the services the app makes and sound off as in
// --headless. A cycle starts on the map, plays the three questions of the current level (the
// slider dragged to its end, or the figure dropped on a pad, whichever scene the question opens),
// leaves the level-end panel (and an interstitial when one shows) and is back on the map.
// Resident memory is read after every cycle; the figure is its growth from cycle 100 to the end.
//
//   bench_frame soak [CYCLES]   CYCLES level cycles (1000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_common.h"
#include "platform/engine/log.h"
#include "platform/remote_db/remote_db.h"
#include "platform/testing/test_host.h"
#include "scenes/SceneList.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSettleCycles = 100;  // growth is measured from here
constexpr double kGrowthTargetMb = 5;
constexpr size_t kLogWindow = 256;  // as the app's headless runs keep

double residentMb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// One level from the map back to the map; false (with the reason) when the game did not follow.
bool playLevel(wyr::TestHost& h, std::string& why) {
    h.world().loadScene(1);  // as the level button does: the question's scene takes over
    h.advance(1.5);
    for (int q = 0; q < 3; ++q) {
        const int scene = h.world().activeSceneIndex();
        bool answered = false;
        if (scene == 1) answered = h.dragObject("WYRSlider/Handle", {480, -610}, 0.3);
        if (scene == 2) answered = h.dragObject("DragFigure", {q % 2 ? -285.f : 285.f, 205}, 0.3);
        if (!answered) {
            why = "question " + std::to_string(q + 1) + ": nothing to answer in scene " +
                  std::to_string(scene);
            return false;
        }
        h.advance(5);
        if (!h.tap("NextButton")) {
            why = "question " + std::to_string(q + 1) + ": no next button";
            return false;
        }
        h.advance(q < 2 ? 1.5 : 4.5);
    }
    if (!h.tap("EndLevelNextButton")) {
        why = "no level-end panel";
        return false;
    }
    h.advance(3.2);
    if (h.find("AdCloseButton")) h.tap("AdCloseButton");
    h.advance(2.6);
    if (h.world().activeSceneIndex() != 3) {
        why = "not back on the map (scene " + std::to_string(h.world().activeSceneIndex()) + ")";
        return false;
    }
    return true;
}

}  // namespace

int soak(int argc, char** argv) {
    const int cycles = argc > 2 ? std::max(kSettleCycles + 1, std::atoi(argv[2])) : 1000;
    wyr::log::setStderr(false);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path dir = fs::temp_directory_path() / ("wyr_bench_soak_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int status = 0;
    {
        wyr::remote_db::Settings stats;
        stats.stats = "sqlite:" + (dir / "stats.sqlite").string();
        stats.dataDirectory = dir.string();
        wyr::remote_db::configure(stats);
        bench::Services services(dir.string(), false);
        wyr::TestHost host(1);
        host.log().keepLast(kLogWindow);
        services.install(host.world());
        host.waitForStoreRequests(std::chrono::seconds(30));
        host.world().setScenes(scenes::sceneList());
        host.world().loadSceneNow(0);
        host.advance(6);  // the start screen's intro hands over to the map

        std::vector<double> rss;
        const auto t0 = bench::Clock::now();
        std::string why;
        int played = 0;
        for (; played < cycles; ++played) {
            if (!playLevel(host, why)) break;
            rss.push_back(residentMb());
        }
        const double seconds = bench::ms(bench::Clock::now() - t0) / 1000;
        std::printf(
            "QA soak: %d level cycles on the headless host (%.0f s of game time, %.1f s real), "
            "log window %zu lines\n",
            played, host.world().time(), seconds, kLogWindow);
        if (played < cycles) {
            std::printf("stopped at cycle %d: %s\n", played + 1, why.c_str());
            status = 2;
        } else {
            const double settled = rss[kSettleCycles - 1], end = rss.back();
            const double peak = *std::max_element(rss.begin() + kSettleCycles - 1, rss.end());
            std::printf(
                "resident memory (MB): after cycle 1 %.1f, cycle %d %.1f, cycle %d %.1f "
                "(peak since %.1f); progress at level %lld\n",
                rss.front(), kSettleCycles, settled, cycles, end, peak,
                static_cast<long long>(services.store->getInt("level")));
            const bool ok = end - settled <= kGrowthTargetMb;
            std::printf("%-58s %+9.2f   %s\n", "QA soak: resident memory, end - cycle 100 <= 5 MB",
                        end - settled, ok ? "met" : "NOT MET");
            status = ok ? 0 : 1;
        }
        host.world().notifyQuit();
    }
    wyr::remote_db::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
