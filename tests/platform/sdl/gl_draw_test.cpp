// Our shader on SDL's GL renderer against SDL's own drawing on the same context: the same
// picture, with the vignette put on in the one fill. The test runs itself again on X's virtual
// frame buffer (software GL there, as in CI), where a player's window would draw.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/canvas_renderer.h"
#include "platform/sdl/offscreen.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "support/canvas_image.h"

namespace wyr {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 400, kH = 820;  // wider than the canvas: black bars left and right

struct Picture {
    std::vector<uint32_t> px;
    DrawStats stats;
};

class GlDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("WYR_GL_CHILD")) return;
        dir_ = fs::temp_directory_path() / ("wyr_gl_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "art");
        std::ofstream(dir_ / "art" / "backdrop.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1125" height="2436"><defs>)"
            << R"(<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="2436">)"
            << R"(<stop offset="0%" stop-color="#7B5CFA"/><stop offset="100%" stop-color="#4FC3F7"/>)"
            << R"x(</linearGradient></defs><rect width="1125" height="2436" fill="url(#g)"/></svg>)x";
        std::ofstream(dir_ / "art" / "card.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="400">)"
            << R"(<rect width="300" height="400" rx="40" fill="#FFCC66"/></svg>)";
        std::ofstream(dir_ / "art" / "panel.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            << R"(<rect width="100" height="100" fill="#22AA55"/></svg>)";
        ::setenv("WYR_ASSET_DIR", dir_.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window_ = SDL_CreateWindow("gl", 0, 0, kW, kH, SDL_WINDOW_SHOWN);
        ASSERT_TRUE(window_) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info;
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 ||
            std::string(info.name) != "opengl")
            GTEST_SKIP() << "no GL renderer here";
        GameObject& canvas = createCanvas(world(), "Canvas", 0);
        image(canvas, "Background", {0, 0}, {kCanvasWidth, kCanvasHeight}, {1, 1, 1, 1},
              "backdrop");
        // A big panel mostly under the card: on GL drawn only where the card leaves it showing.
        image(canvas, "Panel", {0, -100}, {1000, 1500}, {1, 1, 1, 1}, "panel");
        image(canvas, "Card", {0, -100}, {900, 1300}, {1, 1, 1, 1}, "card");
        image(canvas, "Glass", {100, -300}, {500, 300}, {0.9f, 0.5f, 0.1f, 0.6f});
        GameObject& label = world().createObject("Label", &canvas);
        label.setAnchoredPosition({0, 800});
        label.size = {900, 200};
        label.addComponent<Text>().text = "Would you rather";
        // See-through flat panels over it all: a rounded shade, and a dim over the whole view.
        shade_ = &image(canvas, "Shade", {0, -100}, {800, 1000}, {0.1f, 0.1f, 0.3f, 0.5f});
        dim_ = &image(canvas, "Dim", {0, 0}, {kCanvasWidth, kCanvasHeight}, {0, 0, 0, 0.3f});
        fx_ = &world().createObject("Effects").addComponent<ScreenEffects>();
        fx_->vignette.color = {0.29f, 0.17f, 0.56f, 0.5f};
    }
    void TearDown() override {
        if (!std::getenv("WYR_GL_CHILD")) return;
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        TTF_Quit();
        ::unsetenv("WYR_ASSET_DIR");
        fs::remove_all(dir_);
    }
    World& world() { return host_.world(); }
    Image& image(GameObject& canvas, const char* name, Vec2 at, Vec2 size, Color colour,
                 std::string sprite = {}) {
        return testsupport::canvasImage(world(), canvas, name, at, size, colour, std::move(sprite));
    }
    // A few frames (the shader is built once the renderer has drawn a couple), the last read back.
    Picture draw(sdl::CanvasRenderer& canvas) {
        for (int i = 0; i < 4; ++i) canvas.draw(world(), kW, kH);
        Picture p;
        p.px.resize(static_cast<size_t>(kW) * kH);
        EXPECT_EQ(
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, p.px.data(), kW * 4),
            0)
            << SDL_GetError();
        p.stats = canvas.stats();
        return p;
    }
    // Pixels whose channels differ by more than `tol`.
    static int differ(const Picture& a, const Picture& b, int tol) {
        int n = 0;
        for (size_t i = 0; i < a.px.size(); ++i)
            for (int s : {0, 8, 16}) {
                int d =
                    static_cast<int>((a.px[i] >> s) & 255) - static_cast<int>((b.px[i] >> s) & 255);
                if (d > tol || d < -tol) {
                    ++n;
                    break;
                }
            }
        return n;
    }

    fs::path dir_;
    TestHost host_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    ScreenEffects* fx_ = nullptr;
    Image *shade_ = nullptr, *dim_ = nullptr;
};

TEST_F(GlDrawTest, OwnShaderDrawsSdlsPictureWithTheVignetteInTheSameFill) {
    if (!std::getenv("WYR_GL_CHILD")) {
        if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "needs xvfb-run";
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        // X's own libraries leak at exit, which is not ours to judge under the leak checker.
        const std::string cmd =
            "env -u SDL_VIDEODRIVER WYR_GL_CHILD=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "
            "'-screen 0 640x1000x24' '" +
            self + "' --gtest_filter='GlDrawTest.*' 2>&1";
        std::string out;
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = ::pclose(p);
        if (out.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << out;
        EXPECT_EQ(status, 0) << out;
        return;
    }
    sdl::CanvasRenderer ours(renderer_, dir_.string(), fontDirectory(), true);
    sdl::CanvasRenderer sdls(renderer_, dir_.string(), fontDirectory(), false);
    // On GL the background is the screen layer when it was made ahead, as the app makes it.
    const Letterbox lb = Letterbox::fit(kW, kH);
    std::stringstream svg;
    svg << std::ifstream(dir_ / "art" / "backdrop.svg").rdbuf();
    for (sdl::CanvasRenderer* c : {&ours, &sdls})
        c->layer().offer(
            sdl::ScreenLayer::make("backdrop", svg.str(), lb.viewWidth, lb.viewHeight, {}, {}));
    struct Case {
        float intensity, cornerRadius;
        bool dim;
    };
    for (const Case& c :
         {Case{0, 0, false}, Case{0.53f, 80, false}, Case{0.65f, 0, true}, Case{0, 80, true}}) {
        const std::string what = "intensity " + std::to_string(c.intensity) + ", radius " +
                                 std::to_string(c.cornerRadius) + (c.dim ? ", dim" : "");
        fx_->vignette.intensity = c.intensity;
        shade_->cornerRadius = c.cornerRadius;
        dim_->gameObject().setActive(c.dim);
        const Picture a = draw(ours), b = draw(sdls), again = draw(ours);
        ASSERT_TRUE(a.stats.screenLayer && b.stats.screenLayer);
        EXPECT_EQ(differ(a, b, 3), 0) << what;
        // Each draws after the other on the one context: neither leaves the other a wrong state.
        EXPECT_EQ(differ(a, again, 0), 0) << what;
        if (c.intensity > 0)
            EXPECT_LT(a.stats.screens, b.stats.screens - 0.3)
                << what << ": the vignette filled again";
        else
            EXPECT_NEAR(a.stats.screens, b.stats.screens, 0.01) << what;
    }
}

}  // namespace
}  // namespace wyr
