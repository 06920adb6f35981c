// wyr: the window, headless runs, screenshots and scripted QA runs (README "Running").
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/check_content.h"
#include "app/options.h"
#include "app/services.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/window.h"
#include "platform/testing/qa_script.h"
#include "platform/testing/test_host.h"
#include "scenes/SceneList.h"

namespace {

using app::Options;

uint64_t clockSeed() {
    auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(t) ^ 0x9E3779B97F4A7C15ull;
}

std::vector<std::string> gSetFlags;  // --set key=value, taken out of argv first

bool startScene(wyr::World& world, int scene) {
    world.setScenes(scenes::sceneList());
    if (scene >= world.sceneCount()) {
        std::fprintf(stderr, "wyr: there is no scene %d (scenes 0-%d)\n", scene,
                     world.sceneCount() - 1);
        return false;
    }
    world.loadSceneNow(scene);
    return true;
}

int runWindow(const Options& o, const std::string& dataDir, uint64_t seed) {
    wyr::WindowOptions wo;
    wo.vsync = o.vsync;
    wo.maxFrames = o.frames;
    if (o.width > 0) {
        wo.width = o.width;
        wo.height = o.height;
        wo.sizeGiven = true;
    }
    wo.geometryFile = dataDir + "/window.json";
    std::string why;
    auto noWindow = [&] {
        std::fprintf(
            stderr,
            "wyr: cannot open a window (%s); use --headless to run without one, or start it under "
            "xvfb-run -a\n",
            why.c_str());
        return 2;
    };
    // Connecting to the display and making the window and its GL context take most of the
    // start-up. Once SDL's video is up, another thread checks the content, opens the saved
    // progress, builds the first scene and rasterises its art; the window stays hidden until its
    // first frame, so broken content stops the start without one. Not earlier: while SDL's video
    // starts, libX11 reads the locale's compose table a character at a time, and with a second
    // thread in the process every one of those reads takes the file's lock (8 ms more). The
    // sound device opens after the first frame.
    if (!wyr::GameWindow::findDisplay(why)) return app::contentUsable(std::cerr) ? noWindow() : 1;
    bool contentOk = false;
    app::GameServices services;
    std::unique_ptr<wyr::World> world;
    wyr::PreparedArt art;
    bool sceneOk = false;
    std::thread loader([&] {
        contentOk = app::contentUsable(std::cerr);
        if (!contentOk) return;
        services = app::GameServices::create(dataDir, true, gSetFlags);
        world = std::make_unique<wyr::World>();
        world->random().seed(seed);
        world->system<wyr::PointerRouter>();
        services.install(*world);
        sceneOk = startScene(*world, o.scene);
        if (sceneOk) art = wyr::PreparedArt::prepare(*world, wo.width, wo.height);
    });
    auto window = wyr::GameWindow::open(wo, why);
    loader.join();
    if (!contentOk) return 1;  // the problems are printed
    if (!window) return noWindow();
    if (!sceneOk) return 2;
    window->adopt(std::move(art));
    window->prepareAhead(scenes::reachableFrom);
    return window->run(*world);
}

// Headless runs share the test host: manual clock at 60 frames a second, no window, no sound.
struct Headless {
    app::GameServices services;
    wyr::TestHost host;
    Headless(const std::string& dataDir, uint64_t seed)
        : services(app::GameServices::create(dataDir, false, gSetFlags)), host(seed) {
        // Nothing here reads the captured lines back: a short window keeps a long run's memory
        // flat (it grew by every line of every level otherwise).
        host.log().keepLast(256);
        services.install(host.world());
        // The manual clock waits for the statistics store, so a run sees the same shares and
        // coins on a busy machine as on an idle one.
        host.waitForStoreRequests(std::chrono::seconds(30));
    }
};

int runHeadless(const Options& o, const std::string& dataDir, uint64_t seed) {
    Headless h(dataDir, seed);
    if (!startScene(h.host.world(), o.scene)) return 2;
    h.host.advance(o.seconds);
    h.host.world().notifyQuit();
    return 0;
}

bool screenshot(std::unique_ptr<wyr::OffscreenRenderer>& r, int w, int hgt, wyr::World& world,
                const std::string& file) {
    if (!r) r = std::make_unique<wyr::OffscreenRenderer>(w, hgt);
    if (!r->ok()) return false;
    r->render(world);
    return r->savePng(file);
}

int runScreenshot(const Options& o, const std::string& dataDir, uint64_t seed) {
    Headless h(dataDir, seed);
    if (!startScene(h.host.world(), o.scene)) return 2;
    h.host.advance(o.at);
    std::unique_ptr<wyr::OffscreenRenderer> r;
    int w = o.width > 0 ? o.width : 1125, hh = o.width > 0 ? o.height : 2436;
    if (!screenshot(r, w, hh, h.host.world(), o.screenshot)) return 1;
    wyr::log::info("Screenshot " + o.screenshot + " at " + std::to_string(o.at) + " s");
    return 0;
}

int runScript(const Options& o, const std::string& dataDir, uint64_t seed) {
    // Standard output carries only JSON lines: log lines are forwarded, not printed.
    wyr::JsonLines out;
    wyr::log::setStderr(false);
    int sink = wyr::log::addSink([&out](const wyr::LogLine& l) {
        const char* level = l.level == wyr::LogLevel::Error     ? "error"
                            : l.level == wyr::LogLevel::Warning ? "warning"
                                                                : "info";
        out.emit({{"event", "log"}, {"level", level}, {"text", l.text}});
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { wyr::log::removeSink(id); }
    } guard{sink};

    std::string text, error;
    if (!wyr::readScriptFile(o.script, text, error)) {
        out.emit({{"event", "error"}, {"reason", error}});
        return 2;
    }
    std::vector<wyr::ScriptCommand> commands;
    if (!wyr::parseScript(text, commands, error)) {
        out.emit({{"event", "error"}, {"reason", error}});
        return 2;
    }
    std::ostringstream problems;
    if (!app::contentUsable(problems)) {
        out.emit({{"event", "error"}, {"reason", problems.str()}});
        return 1;
    }
    Headless h(dataDir, seed);
    h.host.world().onSceneLoaded = [&out](int index) {
        out.emit({{"event", "scene"}, {"index", index}});
    };
    if (!startScene(h.host.world(), o.scene)) return 2;
    std::unique_ptr<wyr::OffscreenRenderer> r;
    int w = o.width > 0 ? o.width : 1125, hh = o.width > 0 ? o.height : 2436;
    wyr::ScriptRunner runner(h.host, out, [&](wyr::World& world, const std::string& file) {
        return screenshot(r, w, hh, world, file);
    });
    int status = runner.run(commands);
    h.host.world().notifyQuit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    gSetFlags = app::takeSetFlags(argc, argv);
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "wyr: %s\n%s", error.c_str(), app::usage());
        return 2;
    }
    const Options& o = *options;
    if (o.help) {
        std::fputs(app::usage(), stdout);
        return 0;
    }
    if (o.version) {
        std::fputs("wyr " WYR_VERSION "\n", stdout);
        return 0;
    }
    if (o.mode == Options::Mode::CheckContent) return app::checkContent(std::cout);
    std::string dataDir = wyr::dataDirectory(o.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (std::error_code isDir; !std::filesystem::is_directory(dataDir, isDir)) {
        // Nothing could be read or kept there: one line, instead of one per file of the run.
        const bool taken = std::filesystem::exists(dataDir, isDir);
        std::fprintf(stderr, "wyr: the data directory %s cannot be used (%s)\n", dataDir.c_str(),
                     taken ? "it is not a directory" : ec.message().c_str());
        return 2;
    }
    wyr::log::setFile(dataDir + "/wyr.log");
    uint64_t seed = o.seed ? *o.seed : clockSeed();
    // A script reports broken content as a JSON line; the window checks it while it opens.
    if (o.mode != Options::Mode::Script && o.mode != Options::Mode::Window &&
        !app::contentUsable(std::cerr))
        return 1;
    switch (o.mode) {
        case Options::Mode::Window:
            return runWindow(o, dataDir, seed);
        case Options::Mode::Headless:
            return runHeadless(o, dataDir, seed);
        case Options::Mode::Screenshot:
            return runScreenshot(o, dataDir, seed);
        case Options::Mode::Script:
            return runScript(o, dataDir, seed);
        case Options::Mode::CheckContent:
            break;
    }
    return 2;
}
