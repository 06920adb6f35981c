#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/sdl/canvas_renderer.h"
#include "platform/sdl/cores.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/prepared_art_impl.h"
#include "platform/sdl/window_geometry.h"
#include "platform/ui/pointer.h"

namespace wyr {

struct GameWindow::Impl {
    WindowOptions options;
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::optional<sdl::CanvasRenderer> canvas;
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    bool mouseDown = false;
    bool focusLost = false, minimised = false, paused = false;
    int refresh = 60;
    // Art of the scenes to come.
    std::function<std::vector<int>(int)> reachable;
    uint64_t seenLoads = ~0ull;
    int framesInScene = 0;
    std::vector<int> toPrepare;
    std::set<std::tuple<int, int, int>> prepared;                      // scene, width, height
    std::map<std::tuple<int, int, int>, PreparedArt::Wanted> layerOf;  // its full-screen layer
    std::future<PreparedArt> job;
    int jobScene = -1;
    // A finished job's rasters go into the renderer's textures over a few frames (a map's tiles
    // and cards took 9-10 ms in one), all of them before a scene's first frame.
    PreparedArt adopting;
    bool adoptingLeft = false;
    size_t adoptedAhead = 0;

    ~Impl() {
        if (job.valid()) job.wait();
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window points to canvas units, through the drawable's pixel size (high-DPI) and the
    // letterbox.
    Vec2 toCanvas(float x, float y) const {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        float kx = static_cast<float>(pw) / static_cast<float>(std::max(ww, 1));
        float ky = static_cast<float>(ph) / static_cast<float>(std::max(wh, 1));
        return Letterbox::fit(pw, ph).toCanvas({x * kx, y * ky});
    }
};

namespace {

constexpr int kMinWidth = 150, kMinHeight = 325;
constexpr auto kAdoptPerFrame = std::chrono::microseconds(1000);
constexpr const char* kComposeVariable = "XCOMPOSEFILE";  // libX11's compose table

// The usable area of the display holding the point (the first display when none does).
WindowGeometry screenAt(int x, int y) {
    SDL_Rect r{0, 0, 0, 0};
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0) continue;
        if (i == 0) r = b;
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) {
            r = b;
            break;
        }
    }
    return {r.x, r.y, r.w, r.h};
}

// The saved place and size, fitted to the screen it was on; the defaults when none is saved.
WindowGeometry initialGeometry(const WindowOptions& o) {
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    WindowGeometry g{centred, centred, o.width, o.height};
    if (o.geometryFile.empty()) return g;
    auto saved = loadWindowGeometry(o.geometryFile);
    if (!saved) return g;
    if (o.sizeGiven) {
        saved->w = o.width;
        saved->h = o.height;
    }
    const WindowGeometry screen = screenAt(saved->x + saved->w / 2, saved->y + saved->h / 2);
    if (screen.w <= 0 || screen.h <= 0) return g;
    return fitToScreen(*saved, screen, kMinWidth, kMinHeight);
}

void setIcon(SDL_Window* window) {
    const std::string path = assetDirectory() + "/art/app_icon.svg";
    SDL_RWops* src = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* icon = src ? sdl::loadSizedSvg(src, 64, 64) : nullptr;
    if (src) SDL_RWclose(src);
    if (!icon) {
        log::warning("window: no icon (" + path + ")");
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

GameWindow::GameWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GameWindow::~GameWindow() = default;

bool GameWindow::findDisplay(std::string& error) {
    // SDL would fall back to its invisible offscreen driver (and libwayland would complain on
    // stderr first): without a display and without an explicit driver there is no window.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool explicitDriver = driver && *driver;
    auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!explicitDriver && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        return false;
    }
    // The font library, before any other thread runs: the workers that rasterise glyphs ahead
    // find it open, and nothing initialises it while they use it. A failure shows as missing
    // fonts where they are opened.
    if (!TTF_WasInit()) TTF_Init();
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // SDL's video start opens libX11's input method for typed text, and that parses the locale's
    // compose table (thousands of lines, a character at a time: 8 ms of every start). The game
    // takes no typed text, so it gets an empty table; the variable is put back right after, as
    // it was, before any other thread runs.
    const char* compose = std::getenv(kComposeVariable);
    const std::optional<std::string> ownCompose =
        compose ? std::optional<std::string>(compose) : std::nullopt;
    ::setenv(kComposeVariable, "/dev/null", 1);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (ownCompose)
        ::setenv(kComposeVariable, ownCompose->c_str(), 1);
    else
        ::unsetenv(kComposeVariable);
    if (started != 0) {
        error = SDL_GetError();
        return false;
    }
    std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!explicitDriver && (current == "offscreen" || current == "dummy")) {
        error = "no display (only SDL's " + current + " driver is available)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!findDisplay(error)) return nullptr;
    SDL_InitSubSystem(SDL_INIT_VIDEO);  // our own reference, released with the window
    impl->video = true;
    const WindowGeometry g = initialGeometry(options);
    // Hidden until its first frame is drawn: a start that stops before (the content is broken,
    // the first scene does not build) shows no window.
    impl->window =
        SDL_CreateWindow(options.title.c_str(), g.x, g.y, g.w, g.h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!impl->window) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, kMinWidth, kMinHeight);
    Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, vsync);
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    const int placed = sdl::placeRasterThreads();
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(impl->window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        impl->refresh = mode.refresh_rate;
    impl->canvas.emplace(impl->renderer, assetDirectory(), fontDirectory());
    auto w = std::unique_ptr<GameWindow>(new GameWindow(std::move(impl)));
    log::info(
        "Window " + std::to_string(g.w) + "x" + std::to_string(g.h) + ", renderer " +
        w->rendererName() + (options.vsync ? ", vsync" : ", no vsync") +
        (placed > 0 ? ", " + std::to_string(placed) + " rasteriser threads one to a core" : ""));
    return w;
}

std::string GameWindow::rendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl_->renderer, &info) != 0) return "unknown";
    return info.name;
}

int GameWindow::refreshRate() const {
    return impl_->refresh;
}

void GameWindow::adopt(PreparedArt&& art) {
    if (art.impl_) art.impl_->handTo(*impl_->canvas);
}
void GameWindow::prepareAhead(std::function<std::vector<int>(int)> reachable) {
    impl_->reachable = std::move(reachable);
}

size_t GameWindow::preparedAhead() const {
    return impl_->adoptedAhead;
}

bool GameWindow::preparingAhead() const {
    const Impl& s = *impl_;
    return (s.reachable && (s.job.valid() || !s.toPrepare.empty() || s.adoptingLeft)) ||
           s.canvas->sprites().makingLater();
}

// One scene at a time: its objects built without running anything (on this thread, the world's
// look-ups are not thread-safe), what it draws collected, the rasterising handed to a worker, the
// rasters adopted on a later frame. Not in a scene's first frames, which have their own work.
void GameWindow::ahead(World& world, int width, int height) {
    Impl& s = *impl_;
    // A world without scenes (a bare canvas) reaches nothing: what would be built for it is
    // empty, and must not stand for the real scenes' art later.
    if (!s.reachable || world.sceneCount() == 0) return;
    const int scene = world.activeSceneIndex();
    if (world.sceneLoads() != s.seenLoads) {
        s.seenLoads = world.sceneLoads();
        s.framesInScene = 0;
        s.toPrepare.clear();
        for (int next : s.reachable(scene))
            if (next != scene) s.toPrepare.push_back(next);
    }
    for (int hinted : world.takeExpectedScenes())
        if (hinted != scene) s.toPrepare.insert(s.toPrepare.begin(), hinted);
    ++s.framesInScene;
    const auto until = std::chrono::steady_clock::now() + kAdoptPerFrame;
    if (!s.adoptingLeft && s.job.valid()) {
        if (s.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        takeJob();
    }
    if (s.adoptingLeft) {
        s.adoptingLeft = !s.adopting.impl_->handSomeTo(*s.canvas, until);
        if (s.adoptingLeft) return;  // the next job once this one is in
    }
    if (s.framesInScene < 3) return;
    while (!s.toPrepare.empty()) {
        int next = s.toPrepare.front();
        s.toPrepare.erase(s.toPrepare.begin());
        PreparedArt::Wanted wanted;
        if (!s.prepared.insert({next, width, height}).second) {
            // Its sprites stay in the cache; its layer only while the renderer keeps it.
            auto known = s.layerOf.find({next, width, height});
            if (known == s.layerOf.end() || known->second.layer.empty()) continue;
            if (s.canvas->layer().has(known->second.layer, known->second.viewW,
                                      known->second.viewH))
                continue;
            wanted = known->second;
        } else {
            World scratch;
            scratch.setScenes(world.scenes());
            scratch.buildSceneDry(next);
            wanted = PreparedArt::collect(scratch, width, height, true);
            if (s.canvas->vignetteInShader()) wanted.layerHeld.clear();
            PreparedArt::Wanted& layer = s.layerOf[{next, width, height}];
            layer.layer = wanted.layer;
            layer.viewW = wanted.viewW;
            layer.viewH = wanted.viewH;
            layer.layerHeld = wanted.layerHeld;
            layer.layerHeldColour = wanted.layerHeldColour;
        }
        s.jobScene = next;
        s.job = std::async(std::launch::async, [w = std::move(wanted)] {
            sdl::runBehindFrames();
            return PreparedArt::rasterise(w);
        });
        break;
    }
}

// The finished job's art starts going in; ahead() hands it over a part a frame.
void GameWindow::takeJob() {
    Impl& s = *impl_;
    s.adopting = s.job.get();
    s.adoptedAhead += s.adopting.count();
    s.adoptingLeft = true;
}

int GameWindow::lastBatches() const {
    return impl_->canvas->stats().batches;
}

DrawStats GameWindow::lastStats() const {
    return impl_->canvas->stats();
}

void GameWindow::setPaused(World& world, bool focusLost, bool minimised) {
    impl_->focusLost = focusLost;
    impl_->minimised = minimised;
    bool paused = focusLost || minimised;
    if (paused == impl_->paused) return;
    impl_->paused = paused;
    world.notifyPause(paused);
}

bool GameWindow::pumpEvents(World& world) {
    PointerRouter& pointer = world.system<PointerRouter>();
    Impl& s = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                world.notifyQuit();
                return false;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        setPaused(world, true, s.minimised);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        setPaused(world, false, s.minimised);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        setPaused(world, s.focusLost, true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        setPaused(world, s.focusLost, false);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        world.notifyQuit();
                        return false;
                    default:
                        break;
                }
                break;
            // A touch arrives twice, as a finger and as a synthesised mouse event: the mouse
            // events that come from touches are dropped, the first finger is the pointer.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    s.fingerDown)
                    break;
                s.mouseDown = true;
                pointer.press(
                    s.toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || s.fingerDown) break;
                pointer.move(
                    s.toCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    !s.mouseDown)
                    break;
                s.mouseDown = false;
                pointer.release(
                    s.toCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (s.mouseDown) break;
                if (e.type == SDL_FINGERDOWN && s.fingerDown) break;  // one finger
                if (e.type != SDL_FINGERDOWN && (!s.fingerDown || e.tfinger.fingerId != s.finger))
                    break;
                int ww = 1, wh = 1;
                SDL_GetWindowSize(s.window, &ww, &wh);
                Vec2 p = s.toCanvas(e.tfinger.x * static_cast<float>(ww),
                                    e.tfinger.y * static_cast<float>(wh));
                if (e.type == SDL_FINGERDOWN) {
                    s.fingerDown = true;
                    s.finger = e.tfinger.fingerId;
                    pointer.press(p);
                } else if (e.type == SDL_FINGERMOTION) {
                    pointer.move(p);
                } else {
                    s.fingerDown = false;
                    pointer.release(p);
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

void GameWindow::drawAndPresent(World& world) {
    if (presented_ == 0) SDL_ShowWindow(impl_->window);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    // A scene that arrives while its art is being made ahead waits for that work, on its
    // threads, rather than rasterising what it shows again, one after another, in this frame.
    // What is still going in of art made earlier goes in at once: the scene may draw any of it.
    if (Impl& s = *impl_; world.sceneLoads() != s.seenLoads) {
        const bool its = s.job.valid() && s.jobScene == world.activeSceneIndex();
        if (s.adoptingLeft) s.adopting.impl_->handTo(*s.canvas);
        if (its) {
            takeJob();
            s.adopting.impl_->handTo(*s.canvas);
        }
        s.adoptingLeft = false;
    }
    impl_->canvas->draw(world, w, h);
    SDL_RenderPresent(impl_->renderer);
    ++presented_;
    if (presented_ == 1 && impl_->options.maxFrames > 0) {
        std::fputs("first frame presented\n", stdout);  // start-up measurements wait for this line
        std::fflush(stdout);
    }
    // The icon is not in the first frame: it goes on once that is out.
    if (presented_ == 1) setIcon(impl_->window);
    ahead(world, w, h);
}

int GameWindow::run(World& world) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double interval = 1.0 / impl_->refresh;
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = interval;
    // The first frame goes out before the first look at the events: nothing can have been
    // touched in a window not shown yet, and what the window system says about its mapping waits.
    for (bool first = true; first || pumpEvents(world); first = false) {
        if (impl_->minimised) {
            SDL_WaitEventTimeout(nullptr, 100);  // nothing to show: sleep until something happens
            last = SDL_GetPerformanceCounter();
            continue;
        }
        world.step(dt);
        drawAndPresent(world);
        if (impl_->options.maxFrames > 0 &&
            presented_ >= static_cast<uint64_t>(impl_->options.maxFrames)) {
            world.notifyQuit();
            break;
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double spent = static_cast<double>(now - last) / freq;
        // Where vsync is not honoured (some virtual displays), keep to the refresh rate anyway.
        if (impl_->options.vsync && spent < interval * 0.9) {
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
            now = SDL_GetPerformanceCounter();
            spent = static_cast<double>(now - last) / freq;
        }
        last = now;
        dt = std::clamp(spent, 0.0, 0.1);  // a stall (drag of the window) is not a time jump
    }
    saveGeometry();
    return 0;
}

void GameWindow::saveGeometry() {
    const WindowOptions& o = impl_->options;
    // A minimised or full-screen window says nothing about where the player wants it.
    const Uint32 flags = SDL_GetWindowFlags(impl_->window);
    if (o.geometryFile.empty() || (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))) return;
    WindowGeometry g;
    SDL_GetWindowPosition(impl_->window, &g.x, &g.y);
    SDL_GetWindowSize(impl_->window, &g.w, &g.h);
    if (!saveWindowGeometry(o.geometryFile, g))
        log::warning("window: cannot keep its place and size in " + o.geometryFile);
}

}  // namespace wyr
