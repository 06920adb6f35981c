// Every scene in one window, as the game builds them: each one's first frame after the change
// (the world build included), the scene at rest, its busiest moment and the pixels the renderer
// fills (screens of the view per frame); then the map with 30 levels beside 300.
//
//   bench_frame scenes [W H [REST]]      the tour at a W x H window (450 x 975), REST frames (120)
//   bench_frame maplength [W H]          the map's frame, 30 levels beside 300
//
// Steps are 1/60 s whatever a frame costs; vsync is off. While a scene shows, the window
// rasterises the art of the scenes reachable from it ahead (as the app does); the tour waits for
// that work, as a player reading a screen gives it the time. Not on the start screen: it hands
// over to the map by itself 3 s in, so its frames are paced at 60 a second in wall time (as vsync
// paces the app) and the work ahead gets the time it gets in play. The frame the map arrives in
// under the fading start screen is the hand-over, held against the map's steady frame. A
// mini-game is announced the way the map announces the mini-game whose button is current.
// Busiest moments: scene 0 the end of its intro and its fade-out over the map, scene 1 the answer
// (slider dragged to the end and let go), scene 2 the answer (the figure dropped on a pad), the
// map a fling of the finger, the matching game two pairs matched (the finger's line, the
// background's flash, the shine), the other mini-games their first 2 s. Scene 0's first frame is
// the app's first frame (no scene change leads there): start-up has its own target.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_common.h"
#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/remote_db/remote_db.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "scenes/SceneList.h"

namespace {

namespace fs = std::filesystem;
using bench::FrameTime;
using bench::Looper;
using bench::summarise;
using bench::Summary;

constexpr double kOverdrawTarget = 1.5;    // screens per frame at a scene's busiest moment
constexpr double kFirstFrameTarget = 2.0;  // first frame after a change / the scene's steady one
constexpr double kMapLengthTarget = 1.1;   // 300 levels / 30

struct Frames {
    std::vector<FrameTime> times;
    double screensSum = 0, screensMax = 0;
    void add(const FrameTime& t, const wyr::DrawStats& s) {
        times.push_back(t);
        screensSum += s.screens;
        screensMax = std::max(screensMax, s.screens);
    }
    double screensMean() const {
        return times.empty() ? 0 : screensSum / static_cast<double>(times.size());
    }
};

struct Env {
    fs::path dir;
    explicit Env(const char* what) {
        wyr::log::setStderr(false);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = fs::temp_directory_path() /
              (std::string("wyr_bench_") + what + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        wyr::remote_db::Settings stats;
        stats.stats = "sqlite:" + (dir / "stats.sqlite").string();
        wyr::remote_db::configure(stats);
    }
    ~Env() {
        wyr::remote_db::shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::unique_ptr<wyr::GameWindow> openWindow(int w, int h, const char* title) {
    wyr::WindowOptions wo;
    wo.width = w;
    wo.height = h;
    wo.vsync = false;
    wo.title = title;
    std::string why;
    auto window = wyr::GameWindow::open(wo, why);
    if (!window) std::fprintf(stderr, "bench_frame: no window: %s\n", why.c_str());
    return window;
}

// Frames at rest until the window's work ahead is done (at most 10 s of frames).
void settle(Looper& loop, wyr::World& world, int frames, Frames* into = nullptr) {
    for (int i = 0; (i < frames || loop.window.preparingAhead()) && i < 600 && !loop.closed; ++i) {
        FrameTime t = loop.frame(world);
        if (into && i >= 30 && i < frames) into->add(t, loop.window.lastStats());
    }
}

// The start screen from the app's first frame to the end of its fade-out over the map, paced at
// 60 frames a second in wall time: frames after the late one start at once, as the app's loop
// does. Rest is 0.5 s to 2 s in, busy the rest but the frame the map arrives in.
struct StartScreen {
    FrameTime first, handOver;
    wyr::DrawStats handOverStats;
    bool handedOver = false;
    Frames rest, busy;
};
StartScreen startScreen(Looper& loop, wyr::World& world) {
    StartScreen s;
    constexpr auto kPace = std::chrono::microseconds(16667);
    constexpr int kFadeFrames = 36;  // 0.5 s of fade, and a little
    auto next = bench::Clock::now();
    int after = -1;
    for (int i = 0; i < 600 && !loop.closed && after < kFadeFrames; ++i) {
        std::this_thread::sleep_until(next);
        next = std::max(next + kPace, bench::Clock::now());
        const bool start = world.activeSceneIndex() == 0;
        FrameTime t = loop.frame(world);
        const wyr::DrawStats stats = loop.window.lastStats();
        if (i == 0) {
            s.first = t;
        } else if (start && world.activeSceneIndex() == 3) {
            s.handOver = t;
            s.handOverStats = stats;
            s.handedOver = true;
            after = 0;
        } else if (i >= 30 && i < 120) {
            s.rest.add(t, stats);
        } else if (i >= 120) {
            s.busy.add(t, stats);
        }
        if (after >= 0) ++after;
    }
    return s;
}

const char* sceneName(int s) {
    static const char* names[] = {
        "0 start screen", "1 questions, slider", "2 questions, drag", "3 map",
        "4 matching",     "5 slide to side",     "6 sixth sense II",  "7 sixth sense"};
    return s >= 0 && s < 8 ? names[s] : "?";
}

// The busiest moment of a scene just settled.
Frames busiest(Looper& loop, wyr::World& world, int scene) {
    Frames f;
    wyr::PointerRouter& pointer = world.system<wyr::PointerRouter>();
    auto record = [&](const std::function<void()>& input = {}) {
        FrameTime t = loop.frame(world, input);
        f.add(t, loop.window.lastStats());
    };
    // A finger pressed at `from`, moved to `to` over `steps` frames and lifted there.
    auto drag = [&](wyr::Vec2 from, wyr::Vec2 to, int steps) {
        record([&] { pointer.press(from); });
        for (int i = 1; i <= steps; ++i)
            record([&] { pointer.move(from + (to - from) * (static_cast<float>(i) / steps)); });
        record([&] { pointer.release(to); });
    };
    if (scene == 1) {
        if (wyr::GameObject* handle = world.findObject("WYRSlider/Handle")) {
            const wyr::Vec2 from = wyr::canvasPointOf(*handle), to{-480, from.y};
            drag(from, to, 18);
            for (int i = 0; i < 180; ++i) record();
            return f;
        }
    }
    if (scene == 2) {
        if (wyr::GameObject* figure = world.findObject("DragFigure")) {
            const wyr::Vec2 from = wyr::canvasPointOf(*figure), to{285, 205};  // the left pad
            drag(from, to, 18);
            for (int i = 0; i < 180; ++i) record();
            return f;
        }
    }
    if (scene == 3) {
        const wyr::Vec2 from{0, -600}, to{0, 400};
        drag(from, to, 12);
        for (int i = 0; i < 90; ++i) record();
        return f;
    }
    if (scene == 4) {
        // The finger's line from a start circle to its partner, then the flash of the
        // background and the shine over the pair; twice, the second pair while the first fades.
        for (int pair = 0; pair < 2; ++pair) {
            wyr::GameObject *a = nullptr, *b = nullptr;
            for (int k = 1; k <= 25 && !(a && b); ++k) {
                a = world.findObject("StartCircle" + std::to_string(k));
                b = world.findObject("EndCircle" + std::to_string(k));
            }
            if (!(a && b)) break;
            const wyr::Vec2 from = wyr::canvasPointOf(*a), to = wyr::canvasPointOf(*b);
            drag(from, to, 18);
            for (int i = 0; i < 24; ++i) record();
        }
        for (int i = 0; i < 36; ++i) record();
        return f;
    }
    for (int i = 0; i < 120; ++i) record();
    return f;
}

}  // namespace

int sceneTour(int argc, char** argv) {
    const int w = argc > 3 ? std::atoi(argv[2]) : 450, h = argc > 3 ? std::atoi(argv[3]) : 975;
    const int rest = argc > 4 ? std::max(60, std::atoi(argv[4])) : 120;
    Env env("tour");
    auto window = openWindow(w, h, "bench scenes");
    if (!window) return 2;
    window->prepareAhead(scenes::reachableFrom);
    Looper loop{*window};
    std::vector<FrameTime> empty;
    {
        wyr::World bare;
        wyr::createCanvas(bare, "Canvas", 0);
        for (int f = 0; f < 60 + 300 && !loop.closed; ++f) {
            FrameTime t = loop.frame(bare);
            if (f >= 60) empty.push_back(t);
        }
    }
    bench::Services services(env.dir.string());
    wyr::World world;
    world.random().seed(1);
    world.system<wyr::PointerRouter>();
    services.install(world);
    world.setScenes(scenes::sceneList());
    world.loadSceneNow(0);
    // As the app starts: the first scene's art rasterised ahead of its first frame.
    window->adopt(wyr::PreparedArt::prepare(world, w, h));

    struct Row {
        int scene;
        Summary rest, busy;
        double first = 0, build = 0, screensRest = 0, screensBusy = 0;
        int arrivals = 0;
    };
    std::vector<Row> rows;
    StartScreen start;
    // Start screen on a fresh player, handing over to the map; a level, every mini-game from the
    // map, and the two question scenes handing over to each other.
    const std::vector<int> tour{0, 3, 1, 3, 5, 3, 6, 3, 7, 3, 4, 3, 2, 1};
    for (size_t k = 0; k < tour.size() && !loop.closed; ++k) {
        const int scene = tour[k];
        Row r{scene, {}, {}};
        Frames restFrames, busy;
        if (scene == 0) {
            start = startScreen(loop, world);
            if (!start.handedOver) {
                std::fprintf(stderr, "bench_frame scenes: the start screen did not hand over\n");
                return 2;
            }
            r.first = start.first.total();
            r.build = start.first.step;
            r.arrivals = 1;
            restFrames = start.rest;
            busy = start.busy;
        } else {
            // The map after the start screen is there already (its arrival is the hand-over).
            const bool handedOver = k == 1 && scene == 3;
            FrameTime arrival;
            if (!handedOver) {
                // Level 1: question 1 is drag and drop, question 2 a slider one; a question
                // scene given the other kind hands over to its partner.
                if (scene == 1 || scene == 2)
                    services.store->setInt("question", scene == 1 ? 2 : 1);
                world.loadScene(scene);
                arrival = loop.frame(world);  // the load is served at the end of this step
            }
            if (world.activeSceneIndex() != scene) {
                std::fprintf(stderr, "bench_frame scenes: scene %d did not load\n", scene);
                return 2;
            }
            if (!handedOver) {
                r.first = arrival.total();
                r.build = arrival.step;
                r.arrivals = 1;
            }
            if (k + 1 < tour.size() && tour[k + 1] >= 4) world.expectScene(tour[k + 1]);
            // Each scene is measured the first time it shows; its first frame on every
            // arrival, the worst kept (against its steady frame from the first visit).
            Row* seen = nullptr;
            for (Row& o : rows)
                if (o.scene == scene) seen = &o;
            settle(loop, world, rest, &restFrames);
            if (seen) {
                seen->arrivals += r.arrivals;
                if (r.first > seen->first) {
                    seen->first = r.first;
                    seen->build = r.build;
                }
                continue;
            }
            busy = busiest(loop, world, scene);
        }
        settle(loop, world, 30);
        r.rest = summarise(restFrames.times);
        r.busy = summarise(busy.times);
        r.screensRest = restFrames.screensMean();
        r.screensBusy = busy.screensMax;
        rows.push_back(r);
    }
    double mapRest = 0;
    for (const Row& r : rows)
        if (r.scene == 3) mapRest = r.rest.mean;
    const double handOverRatio = mapRest > 0 ? start.handOver.total() / mapRest : 0;
    Summary e = summarise(empty);
    std::printf("every scene, window %dx%d, renderer %s, vsync off, steps of 1/60 s\n", w, h,
                window->rendererName().c_str());
    std::printf("empty present loop: mean %.3f ms\n\n", e.mean);
    std::printf("first: the worst first frame over the scene's arrivals (its world build in it)\n");
    std::printf("%-20s %8s %8s %8s %7s %8s %8s %7s %9s %9s\n", "scene (ms)", "rest", "busy",
                "worst", "busy/r", "first", "build", "first/r", "scr rest", "scr busy");
    bool pass = true;
    for (const Row& r : rows) {
        const double firstRatio = r.rest.mean > 0 ? r.first / r.rest.mean : 0;
        std::printf("%-20s %8.3f %8.3f %8.3f %7.2f %8.2f %8.2f %7.2f %9.2f %9.2f\n",
                    sceneName(r.scene), r.rest.mean, r.busy.mean, r.busy.worst,
                    r.rest.mean > 0 ? r.busy.mean / r.rest.mean : 0, r.first, r.build, firstRatio,
                    r.screensRest, r.screensBusy);
        if (r.scene == 3)
            std::printf("%-20s %8s %8s %8s %7s %8.2f %8.2f %7.2f %9s %9.2f\n", "  0>3 hand-over",
                        "", "", "", "", start.handOver.total(), start.handOver.step, handOverRatio,
                        "", start.handOverStats.screens);
    }
    std::printf(
        "0>3 hand-over: the frame the map arrives in under the start screen (paced at 60 a "
        "second; first/r against the map's rest): %d sprite rasters and %d glyphs made in it\n",
        start.handOverStats.spritesMade, start.handOverStats.glyphsMade);
    std::printf("\n%-58s %10s   %s\n", "target", "measured", "verdict");
    for (const Row& r : rows) {
        const double firstRatio = r.rest.mean > 0 ? r.first / r.rest.mean : 0;
        const bool overdrawOk = r.screensBusy <= kOverdrawTarget + 1e-9;
        const bool appStart = r.scene == 0;  // no scene change leads there
        const bool firstOk = appStart || firstRatio <= kFirstFrameTarget;
        pass = pass && overdrawOk && firstOk;
        std::string what = std::string(sceneName(r.scene)) + ": busiest overdraw <= 1.5 screens";
        std::printf("%-58s %10.2f   %s\n", what.c_str(), r.screensBusy,
                    overdrawOk ? "met" : "NOT MET");
        if (appStart) {
            std::printf("%-58s %9.2fx   (the app's first frame: start-up's target)\n",
                        "0 start screen: first frame / steady", firstRatio);
            continue;
        }
        if (r.scene == 3) {
            const bool ok = handOverRatio <= kFirstFrameTarget;
            pass = pass && ok;
            std::printf("%-58s %9.2fx   %s (less its world build: %.2fx)\n",
                        "0>3 hand-over: first frame <= 2 x the map's steady", handOverRatio,
                        ok ? "met" : "NOT MET",
                        mapRest > 0 ? (start.handOver.total() - start.handOver.step) / mapRest : 0);
        }
        what = std::string(sceneName(r.scene)) + ": first frame <= 2 x steady (" +
               std::to_string(r.arrivals) + (r.arrivals > 1 ? " arrivals)" : " arrival)");
        std::printf("%-58s %9.2fx   %s (less its world build: %.2fx)\n", what.c_str(), firstRatio,
                    firstOk ? "met" : "NOT MET",
                    r.rest.mean > 0 ? (r.first - r.build) / r.rest.mean : 0);
    }
    return pass ? 0 : 1;
}

namespace {

// An asset folder with the shipped art, sounds and data but `levels` levels of questions.
fs::path longCatalogue(const fs::path& root, int levels) {
    const fs::path dir = root / ("levels" + std::to_string(levels));
    const fs::path shipped = wyr::assetDirectory();
    fs::create_directories(dir / "data");
    fs::create_directory_symlink(fs::absolute(shipped / "art"), dir / "art");
    fs::create_directory_symlink(fs::absolute(shipped / "audio"), dir / "audio");
    for (const auto& f : fs::directory_iterator(shipped / "data"))
        if (f.path().filename() != "questions.json")
            fs::copy(f.path(), dir / "data" / f.path().filename());
    std::ofstream out(dir / "data" / "questions.json");
    out << R"({"questions": [)";
    for (int q = 1; q <= levels * 3; ++q)
        out << (q > 1 ? "," : "") << R"({"questionNo": )" << q
            << R"(, "mechanic": "Slider", "keyword": "live", "leftOption": "by the sea )" << q
            << R"(", "rightOption": "in the mountains", "picture": "", "genericGuy": true})";
    out << "]}";
    return dir;
}

}  // namespace

int mapLength(int argc, char** argv) {
    const int w = argc > 3 ? std::atoi(argv[2]) : 450, h = argc > 3 ? std::atoi(argv[3]) : 975;
    Env env("maplength");
    const fs::path shortMap = longCatalogue(env.dir, 30), longMap = longCatalogue(env.dir, 300);
    auto window = openWindow(w, h, "bench map length");
    if (!window) return 2;
    Looper loop{*window};
    bench::Services services(env.dir.string());
    struct Result {
        Frames restFrames, scrollFrames;
        Summary rest, scroll;
        int culled = 0, drawn = 0;
        double screens = 0;
    } results[2];
    // The two lengths take turns in short rounds (30, 300, 300, 30, 30, 300), so a change in the
    // machine's load over the run weighs on both alike rather than on whichever ran second; a
    // first round that is not counted warms the window's caches and the shader compiler.
    constexpr int kRoundsEach = 3;
    for (int round = -1; round < 2 * kRoundsEach && !loop.closed; ++round) {
        const int i = round < 0 ? 0 : ((round + 1) / 2) % 2;
        Result scratch;
        Result& into = round < 0 ? scratch : results[i];
        setenv("WYR_ASSET_DIR", (i == 0 ? shortMap : longMap).c_str(), 1);
        services.store->setInt("level", 5);
        services.store->setInt("question", 14);
        wyr::World world;
        world.random().seed(1);
        world.system<wyr::PointerRouter>();
        services.install(world);
        world.setScenes(scenes::sceneList());
        world.loadSceneNow(3);
        settle(loop, world, 120, &into.restFrames);
        into.culled = window->lastStats().culled;
        into.drawn = window->lastStats().drawn;
        into.screens = window->lastStats().screens;
        const Frames scroll = busiest(loop, world, 3);
        auto& times = into.scrollFrames.times;
        times.insert(times.end(), scroll.times.begin(), scroll.times.end());
    }
    unsetenv("WYR_ASSET_DIR");
    for (Result& r : results) {
        r.rest = summarise(r.restFrames.times);
        r.scroll = summarise(r.scrollFrames.times);
    }
    const double restRatio =
        results[0].rest.mean > 0 ? results[1].rest.mean / results[0].rest.mean : 0;
    const double scrollRatio =
        results[0].scroll.mean > 0 ? results[1].scroll.mean / results[0].scroll.mean : 0;
    std::printf(
        "map length, window %dx%d: mean frame (ms) with 30 levels beside 300 (%d rounds "
        "each, taking turns)\n",
        w, h, kRoundsEach);
    std::printf("%-22s %9s %9s %8s\n", "", "30", "300", "ratio");
    std::printf("%-22s %9.3f %9.3f %8.2f\n", "at rest", results[0].rest.mean, results[1].rest.mean,
                restRatio);
    std::printf("%-22s %9.3f %9.3f %8.2f\n", "scrolling (a fling)", results[0].scroll.mean,
                results[1].scroll.mean, scrollRatio);
    std::printf("%-22s %9.3f %9.3f %8.2f\n", "  of it world step", results[0].rest.phaseMean.step,
                results[1].rest.phaseMean.step,
                results[0].rest.phaseMean.step > 0
                    ? results[1].rest.phaseMean.step / results[0].rest.phaseMean.step
                    : 0);
    std::printf("%-22s %9.3f %9.3f %8.2f\n", "  of it draw+present", results[0].rest.phaseMean.draw,
                results[1].rest.phaseMean.draw,
                results[0].rest.phaseMean.draw > 0
                    ? results[1].rest.phaseMean.draw / results[0].rest.phaseMean.draw
                    : 0);
    std::printf("objects left out at rest (outside the view): %d beside %d\n", results[0].culled,
                results[1].culled);
    std::printf("objects drawn at rest: %d beside %d, screens filled %.2f beside %.2f\n",
                results[0].drawn, results[1].drawn, results[0].screens, results[1].screens);
    const bool ok = restRatio <= kMapLengthTarget && scrollRatio <= kMapLengthTarget;
    std::printf("%-58s %9.2fx   %s\n", "map frame, 300 levels <= 1.1 x 30 (rest and scrolling)",
                std::max(restRatio, scrollRatio), ok ? "met" : "NOT MET");
    return ok ? 0 : 1;
}
