// Drawing on the pinned software renderer, checked at a few pixels. The target is 375 x 812, a
// third of the reference canvas, so canvas point (x, y) lands on pixel ((x + 562.5) / 3,
// (1218 - y) / 3); the full-size cases draw at 1125 x 2436, where big triangles once overflowed
// the software rasteriser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/prepared_art.h"
#include "platform/sdl/screen_layer.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "support/canvas_image.h"

namespace wyr {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};
Rgb rgb(uint32_t p) {
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}
bool near(Rgb a, Rgb b, int tol = 4) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
int luma(Rgb c) {
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0},
    kBlue{0, 0, 255};

class RenderTest : public ::testing::Test {
  protected:
    RenderTest(int width = 375, int height = 812) : width_(width), height_(height) {}
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wyr_render_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "art");
        std::ofstream(dir_ / "art" / "white.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
            << R"(<rect width="100" height="100" fill="#ffffff"/></svg>)";
        // Red top-left, blue top-right, green bottom-left, white bottom-right.
        std::ofstream(dir_ / "art" / "quarters.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
            << R"(<rect width="50" height="50" fill="#ff0000"/><rect x="50" width="50" height="50" fill="#0000ff"/>)"
            << R"(<rect y="50" width="50" height="50" fill="#00ff00"/>)"
            << R"(<rect x="50" y="50" width="50" height="50" fill="#ffffff"/></svg>)";
        std::ofstream(dir_ / "art" / "broken.svg") << "this is not an svg";
        ::setenv("WYR_ASSET_DIR", dir_.c_str(), 1);
        off_ = std::make_unique<OffscreenRenderer>(width_, height_);
        ASSERT_TRUE(off_->ok());
        canvas_ = &createCanvas(world(), "Canvas", 0);
    }
    void TearDown() override {
        off_.reset();
        ::unsetenv("WYR_ASSET_DIR");
        fs::remove_all(dir_);
    }
    World& world() { return host_.world(); }

    // A plain or sprite image under `parent` (the canvas by default).
    Image& image(const char* name, Vec2 at, Vec2 size, Color color, std::string sprite = {},
                 GameObject* parent = nullptr) {
        return testsupport::canvasImage(world(), parent ? *parent : *canvas_, name, at, size, color,
                                        std::move(sprite));
    }
    Rgb at(Vec2 canvasPoint) {
        Vec2 p = Letterbox::fit(width_, height_).toPixels(canvasPoint);
        return rgb(off_->pixel(static_cast<int>(p.x), static_cast<int>(p.y)));
    }
    void draw() { off_->render(world()); }
    // Pixels of a grid over a canvas rect (every `step` units) that are not `want`.
    int mismatches(Rect r, Rgb want, float step, int tol = 4) {
        int bad = 0;
        for (float y = r.y0; y <= r.y1; y += step)
            for (float x = r.x0; x <= r.x1; x += step) bad += !near(at({x, y}), want, tol);
        return bad;
    }

    // A red square world sprite (`size` canvas units) at canvas point `at`, seen by a camera,
    // with a green outline `width` wide ready to switch on.
    SpriteRenderer& outlinedFigure(Vec2 at, float size, float width) {
        world().createObject("Main Camera").addComponent<Camera>();
        GameObject& figure = world().createObject("Figure", &createWorldLayer(world(), "World", 1));
        figure.localPosition = canvasToWorld(at);
        figure.size = {size * kWorldPerCanvas, size * kWorldPerCanvas};
        auto& sprite = figure.addComponent<SpriteRenderer>();
        sprite.sprite = "white";
        sprite.color = Color::hex(0xFF0000);
        sprite.material.outlineColor = Color::hex(0x00FF00);
        sprite.material.outlineWidth = width;
        return sprite;
    }
    // Of the last draw's pixels (every `step`-th along both axes), how many differ by more than
    // `tol` from the same world drawn without the screen layer (a speck drawn first, then
    // painted over, keeps the background from being the layer); `samples` says out of how many.
    int differFromUnlayered(int step, size_t& samples, int tol = 3) {
        std::vector<uint32_t> layered;
        for (int y = 0; y < height_; y += step)
            for (int x = 0; x < width_; x += step) layered.push_back(off_->pixel(x, y));
        Image& speck = image("Speck", {0, 0}, {4, 4}, Color::hex(0x000000));
        speck.gameObject().setSiblingIndex(0);
        draw();
        speck.gameObject().setActive(false);
        EXPECT_FALSE(off_->stats().screenLayer);
        int differ = 0;
        size_t i = 0;
        for (int y = 0; y < height_; y += step)
            for (int x = 0; x < width_; x += step)
                differ += !near(rgb(layered[i++]), rgb(off_->pixel(x, y)), tol);
        samples = layered.size();
        return differ;
    }

    // "backdrop": flat violet over the whole canvas; "card": a rounded card, opaque inside.
    void writeBackdropAndCard() {
        std::ofstream(dir_ / "art" / "backdrop.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1125" height="2436">)"
            << R"(<rect width="1125" height="2436" fill="#7B5CFA"/></svg>)";
        std::ofstream(dir_ / "art" / "card.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="400">)"
            << R"(<rect width="300" height="400" rx="40" fill="#FFCC66"/></svg>)";
    }

    int width_, height_;
    fs::path dir_;
    TestHost host_;
    std::unique_ptr<OffscreenRenderer> off_;
    GameObject* canvas_ = nullptr;
};

TEST_F(RenderTest, ImagesShowTheirColourTintAndAlpha) {
    image("plain", {-300, 0}, {150, 150}, Color::hex(0xFF0000));
    image("tinted", {0, 0}, {150, 150}, Color::hex(0x0000FF), "white");
    image("half", {300, 0}, {150, 150}, {1, 1, 1, 0.5f}, "white");
    Image& rotated = image("bar", {0, 700}, {600, 30}, Color::hex(0x00FF00));
    rotated.gameObject().localEulerAngles.z = 90;
    draw();
    EXPECT_TRUE(near(at({-300, 0}), kRed));
    EXPECT_TRUE(near(at({0, 0}), kBlue));
    EXPECT_TRUE(near(at({300, 0}), {128, 128, 128}));
    EXPECT_TRUE(near(at({-200, 0}), kBlack)) << "nothing between the images";
    // Turned a quarter: tall and thin.
    EXPECT_TRUE(near(at({0, 950}), kGreen));
    EXPECT_TRUE(near(at({200, 700}), kBlack));
    // Outside the canvas the target is black, inside the viewport something is drawn.
    EXPECT_EQ(rgb(off_->pixel(0, 0)).r, 0);
}

TEST_F(RenderTest, FillAmountClipsTheImage) {
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        Vec2 filled, empty;  // offsets from the centre of a 300 x 300 image
    } cases[] = {
        {FillMethod::Horizontal, 0, true, 0.5f, {-75, 0}, {75, 0}},
        {FillMethod::Horizontal, 1, true, 0.5f, {75, 0}, {-75, 0}},
        {FillMethod::Vertical, 0, true, 0.3f, {0, -120}, {0, 0}},
        {FillMethod::Vertical, 1, true, 0.3f, {0, 120}, {0, 0}},
        // A quarter from the top, clockwise: the top-right quadrant only.
        {FillMethod::Radial360, 2, true, 0.25f, {75, 75}, {-75, 75}},
        {FillMethod::Radial360, 2, false, 0.25f, {-75, 75}, {75, 75}},
        // Three quarters from the bottom, clockwise: all but the bottom-right quadrant.
        {FillMethod::Radial360, 0, true, 0.75f, {75, 75}, {75, -75}},
        {FillMethod::Radial360, 0, true, 0.75f, {-75, -75}, {75, -75}},
    };
    for (const Case& c : cases) {
        TestHost host;
        createCanvas(host.world(), "Canvas", 0);
        GameObject& o = host.world().createObject("fill", host.world().findObject("Canvas"));
        o.size = {300, 300};
        Image& img = o.addComponent<Image>();
        img.sprite = "white";
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.fillAmount = c.amount;
        off_->render(host.world());
        SCOPED_TRACE(::testing::Message() << "method " << static_cast<int>(c.method) << " origin "
                                          << c.origin << " amount " << c.amount);
        EXPECT_TRUE(near(at(c.filled), kWhite));
        EXPECT_TRUE(near(at(c.empty), kBlack));
    }
}

TEST_F(RenderTest, DrawingOrderFollowsCanvasSortingAndSiblings) {
    // The canvas made first sorts higher: it must still draw on top.
    GameObject& top = createCanvas(world(), "Top", 5);
    image("over", {0, 0}, {200, 200}, Color::hex(0x00FF00), {}, &top);
    image("under", {0, 0}, {400, 400}, Color::hex(0xFF0000));
    // Siblings: the later one draws over the earlier one, until the order changes.
    Image& first = image("first", {0, 600}, {200, 200}, Color::hex(0x0000FF));
    image("second", {0, 600}, {200, 200}, Color::hex(0xFFFFFF));
    draw();
    EXPECT_TRUE(near(at({0, 0}), kGreen));
    EXPECT_TRUE(near(at({150, 0}), kRed));
    EXPECT_TRUE(near(at({0, 600}), kWhite));
    first.gameObject().setAsLastSibling();
    draw();
    EXPECT_TRUE(near(at({0, 600}), kBlue));
}

TEST_F(RenderTest, FadeGroupsMultiplyAlphaAndHideAtZero) {
    GameObject& group = world().createObject("Group", canvas_);
    FadeGroup& fade = group.addComponent<FadeGroup>();
    fade.alpha = 0.5f;
    GameObject& inner = world().createObject("Inner", &group);
    inner.addComponent<FadeGroup>().alpha = 0.5f;
    image("a", {-200, 0}, {200, 200}, Color::hex(0xFFFFFF), {}, &group);
    image("b", {200, 0}, {200, 200}, Color::hex(0xFFFFFF), "white", &inner);
    draw();
    EXPECT_TRUE(near(at({-200, 0}), {128, 128, 128}));
    EXPECT_TRUE(near(at({200, 0}), {64, 64, 64}));
    fade.alpha = 0;
    draw();
    EXPECT_TRUE(near(at({-200, 0}), kBlack));
    EXPECT_TRUE(near(at({200, 0}), kBlack));
}

// A world sprite's material: "_OutlineEnabled" at 1 rings the sprite in the outline colour, about
// outlineWidth canvas units wide; at 0 nothing is drawn around it. The sprite itself is unchanged,
// and the ring costs one fill of the grown shape, not a copy of the sprite per direction.
TEST_F(RenderTest, OutlineEnabledRingsAWorldSprite) {
    SpriteRenderer& sprite = outlinedFigure({0, 0}, 300, 30);
    double plain = 0;
    for (float on : {0.f, 1.f, 0.f}) {
        SCOPED_TRACE(on);
        sprite.material.setFloat("_OutlineEnabled", on);
        draw();
        if (on > 0) {
            // The sprite is 100 x 100 pixels here, the grown outline 120 x 120 and a little.
            EXPECT_LT(off_->stats().pixels - plain, 2 * 100 * 100);
        } else {
            plain = off_->stats().pixels;
        }
        EXPECT_TRUE(near(at({0, 0}), kRed));
        EXPECT_TRUE(near(at({140, 0}), kRed)) << "the sprite's own edge";
        for (Vec2 ring : {Vec2{165, 0}, Vec2{-165, 0}, Vec2{0, 165}, Vec2{0, -165}})
            EXPECT_TRUE(near(at(ring), on > 0 ? kGreen : kBlack)) << ring.x << "," << ring.y;
        EXPECT_TRUE(near(at({200, 0}), kBlack)) << "past the outline";
    }
}

// An outlined sprite under an opaque card a little bigger than it still shows the ring that reaches
// past the card: its rect being hidden does not hide what it draws.
TEST_F(RenderTest, OutlineShowsAroundAnOpaqueCardOverItsRect) {
    outlinedFigure({0, 0}, 300, 60).material.setFloat("_OutlineEnabled", 1);
    GameObject& top = createCanvas(world(), "Top", 2);
    image("Card", {0, 0}, {330, 330}, Color::hex(0x0000FF), "", &top);
    draw();
    EXPECT_TRUE(near(at({0, 0}), kBlue)) << "the card is on top";
    for (Vec2 ring : {Vec2{185, 0}, Vec2{-185, 0}, Vec2{0, 185}, Vec2{0, -185}})
        EXPECT_TRUE(near(at(ring), kGreen)) << ring.x << "," << ring.y;
}

TEST_F(RenderTest, TextInksInsideItsRectOnly) {
    image("paper", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF));
    GameObject& label = world().createObject("Label", canvas_);
    label.size = {600, 300};
    label.setAnchoredPosition({0, 400});
    Text& t = label.addComponent<Text>();
    t.text = "Would you rather <b>fly</b>\nor <color=#FF0000>swim</color>?";
    t.color = Color::hex(0x202020);
    t.fontSize = 80;
    draw();
    auto scan = [&](Rect r, auto&& fn) {
        for (float y = r.y0; y <= r.y1; y += 3)
            for (float x = r.x0; x <= r.x1; x += 3) fn(at({x, y}));
    };
    int darkTop = 0, darkBottom = 0, red = 0, outside = 0;
    scan({-300, 400, 300, 550}, [&](Rgb c) { darkTop += luma(c) < 100; });
    scan({-300, 250, 300, 400}, [&](Rgb c) {
        darkBottom += luma(c) < 100;
        red += c.r > 200 && c.g < 80 && c.b < 80;
    });
    scan({-540, 560, 540, 1000}, [&](Rgb c) { outside += luma(c) < 250; });
    scan({-540, -200, 540, 240}, [&](Rgb c) { outside += luma(c) < 250; });
    EXPECT_GT(darkTop, 20) << "first line";
    EXPECT_GT(darkBottom, 10) << "second line, after the line break";
    EXPECT_GT(red, 10) << "colour tag";
    EXPECT_EQ(outside, 0);
}

// A world-space line goes through the camera (a perspective one, as the matching game's): it
// lies where its points show on the canvas, as wide as its width there, and over what a lower
// canvas draws.
TEST_F(RenderTest, WorldSpaceLineLiesWhereTheCameraShowsItsPointsOverLowerCanvases) {
    image("Under", {0, 0}, {kCanvasWidth, kCanvasHeight}, {1, 1, 1, 1});
    GameObject& eye = world().createObject("Main Camera");
    eye.localPosition.z = -10;
    Camera& cam = eye.addComponent<Camera>();
    cam.orthographic = false;
    GameObject& above = createCanvas(world(), "LineCanvas", 1);
    Line& line = world().createObject("Line", &above).addComponent<Line>();
    line.useWorldSpace = true;
    line.color = {1, 0, 0, 1};
    const Vec2 from{-300, -100}, to{300, 200};
    auto onPlane = [&](Vec2 c) {
        const Vec2 s = canvasToScreen(c);
        return cam.screenToWorldPoint(Vec3{s.x, s.y, 100});
    };
    line.points = {onPlane(from), onPlane(to)};
    const Affine2 toCanvas = cam.worldToCanvasAt(line.points[0].z);
    line.width = 60 / (toCanvas.apply({1, 0}).x - toCanvas.apply({0, 0}).x);  // 60 canvas units
    draw();

    const Vec2 d = (to - from) * (1 / length(to - from));
    const Vec2 n{-d.y, d.x};
    for (float t : {0.05f, 0.5f, 0.95f}) {
        const Vec2 p = from + (to - from) * t;
        SCOPED_TRACE(t);
        EXPECT_TRUE(near(at(p), kRed));
        EXPECT_TRUE(near(at(p + n * 24), kRed));
        EXPECT_TRUE(near(at(p - n * 24), kRed));
        EXPECT_TRUE(near(at(p + n * 40), kWhite));
        EXPECT_TRUE(near(at(p - n * 40), kWhite));
    }
    EXPECT_TRUE(near(at(to + d * 45), kWhite));  // nothing past the end but its square cap
    EXPECT_TRUE(near(at(from - d * 45), kWhite));
}

TEST_F(RenderTest, UnusableSpriteIsAPlaceholderAndOneErrorLine) {
    LogCapture log;
    image("missing", {-250, 0}, {300, 300}, Color::hex(0xFFFFFF), "no_such_art");
    image("broken", {250, 0}, {300, 300}, Color::hex(0xFFFFFF), "broken");
    for (int i = 0; i < 3; ++i) draw();
    auto count = [&](const std::string& file) {
        int n = 0;
        for (const std::string& e : log.errors()) n += e.find(file) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("no_such_art.svg"), 1);
    EXPECT_EQ(count("broken.svg"), 1);
    int magenta = 0;
    for (float y = -140; y <= 140; y += 20)
        for (float x = -390; x <= -110; x += 20) {
            Rgb c = at({x, y});
            magenta += near(c, {255, 0, 255}, 8);
        }
    EXPECT_GT(magenta, 10);
    EXPECT_TRUE(near(at({250, 0}), {255, 0, 255}, 8) || near(at({250, 0}), {128, 128, 128}, 8));
}

TEST_F(RenderTest, VignetteDarkensTheEdgesMoreAsIntensityGrows) {
    image("paper", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF));
    ScreenEffects& fx = world().createObject("Effects").addComponent<ScreenEffects>();
    fx.vignette.intensity = 0.53f;
    draw();
    Rgb centreSoft = at({0, 0}), edgeSoft = at({-550, 0}), cornerSoft = at({-550, 1200});
    fx.vignette.intensity = 0.68f;
    draw();
    Rgb edgeStrong = at({-550, 0}), cornerStrong = at({-550, 1200});
    EXPECT_GT(luma(centreSoft), 245);
    EXPECT_LT(luma(edgeSoft), 235);
    EXPECT_GT(luma(edgeSoft), 120) << "a soft edge at rest";
    EXPECT_LT(luma(edgeStrong), luma(edgeSoft) - 20);
    EXPECT_LE(luma(cornerStrong), luma(cornerSoft));
}

// At the reference size a screen-filling quad is millions of pixels; every pixel of it must still
// sample its own texture, whatever the transform.
class FullSizeRenderTest : public RenderTest {
  protected:
    FullSizeRenderTest() : RenderTest(1125, 2436) {}
};

TEST_F(FullSizeRenderTest, ScreenSizedImagesAreCleanEverywhere) {
    constexpr Rect kScreen{-560, -1215, 560, 1215};
    constexpr Rgb kTint{51, 102, 204};
    struct Case {
        const char* what;
        std::string sprite;
        Vec2 size;
        float turn, sx;
        float radius;
        Rect check;
    } cases[] = {
        {"plain", "", {kCanvasWidth, kCanvasHeight}, 0, 1, 0, kScreen},
        {"sprite", "white", {kCanvasWidth, kCanvasHeight}, 0, 1, 0, kScreen},
        // Big enough to cover the screen when turned.
        {"turned sprite", "white", {1600, 2900}, 5, 1, 0, kScreen},
        {"turned plain", "", {1600, 2900}, -5, 1, 0, kScreen},
        {"mirrored sprite", "white", {kCanvasWidth, kCanvasHeight}, 0, -1, 0, kScreen},
        {"turned rounded card", "", {1000, 1900}, 3, 1, 120, {-350, -800, 350, 800}},
    };
    for (const Case& c : cases) {
        TestHost host;
        createCanvas(host.world(), "Canvas", 0);
        GameObject& o = host.world().createObject("big", host.world().findObject("Canvas"));
        o.size = c.size;
        o.localEulerAngles.z = c.turn;
        o.localScale.x = c.sx;
        Image& img = o.addComponent<Image>();
        img.sprite = c.sprite;
        img.color = Color::rgba8(kTint.r, kTint.g, kTint.b);
        img.cornerRadius = c.radius;
        off_->render(host.world());
        EXPECT_EQ(mismatches(c.check, kTint, 7, 3), 0) << c.what;
    }
}

// An image scaled by -1 on an axis shows its sprite mirrored on that axis.
TEST_F(FullSizeRenderTest, MirroredImagesDrawMirrored) {
    struct Case {
        float sx, sy;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {1, 1, kRed, kBlue, kGreen, kWhite},
        {-1, 1, kBlue, kRed, kWhite, kGreen},
        {1, -1, kGreen, kWhite, kRed, kBlue},
        {-1, -1, kWhite, kGreen, kBlue, kRed},
    };
    for (const Case& c : cases)
        for (float turn : {0.f, 90.f}) {
            TestHost host;
            createCanvas(host.world(), "Canvas", 0);
            GameObject& o = host.world().createObject("m", host.world().findObject("Canvas"));
            o.size = {1000, 1000};
            o.localScale = {c.sx, c.sy, 1};
            o.localEulerAngles.z = turn;
            o.addComponent<Image>().sprite = "quarters";
            off_->render(host.world());
            SCOPED_TRACE(::testing::Message()
                         << "scale " << c.sx << ", " << c.sy << " turn " << turn);
            // A quarter turn (counter-clockwise) brings the top-right quarter to the top-left.
            Rgb tl = turn ? c.topRight : c.topLeft, tr = turn ? c.bottomRight : c.topRight,
                bl = turn ? c.topLeft : c.bottomLeft, br = turn ? c.bottomLeft : c.bottomRight;
            EXPECT_EQ(mismatches({-480, 20, -20, 480}, tl, 10), 0);
            EXPECT_EQ(mismatches({20, 20, 480, 480}, tr, 10), 0);
            EXPECT_EQ(mismatches({-480, -480, -20, -20}, bl, 10), 0);
            EXPECT_EQ(mismatches({20, -480, 480, -20}, br, 10), 0);
        }
}

TEST_F(FullSizeRenderTest, VignetteIsSymmetricAndOnlyDarkens) {
    image("paper", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF));
    ScreenEffects& fx = world().createObject("Effects").addComponent<ScreenEffects>();
    fx.vignette.intensity = 0.6f;
    draw();
    // The mask is the same in all four quarters; a pixel from elsewhere in memory breaks that.
    int asymmetric = 0, brighter = 0;
    for (int y = 0; y < height_ / 2; y += 7)
        for (int x = 0; x < width_ / 2; x += 7) {
            Rgb c = rgb(off_->pixel(x, y));
            asymmetric += !near(c, rgb(off_->pixel(width_ - 1 - x, y)), 6) ||
                          !near(c, rgb(off_->pixel(x, height_ - 1 - y)), 6);
            brighter += c.r != c.g || c.g != c.b;
        }
    EXPECT_EQ(asymmetric, 0);
    EXPECT_EQ(brighter, 0) << "a black vignette over white paper is grey";
    EXPECT_GT(luma(at({0, 0})), 245);
    EXPECT_LT(luma(at({-550, 1200})), 150);
}

TEST(Letterbox, PixelsAndCanvasUnitsRoundTrip) {
    for (auto [w, h] : {std::pair{450, 975}, {1000, 975}, {450, 1500}, {1125, 2436}}) {
        Letterbox lb = Letterbox::fit(w, h);
        EXPECT_LE(lb.viewWidth, w);
        EXPECT_LE(lb.viewHeight, h);
        EXPECT_TRUE(lb.viewWidth == w || lb.viewHeight == h) << "touches two sides";
        Vec2 c = lb.toCanvas(lb.toPixels({123, -456}));
        EXPECT_NEAR(c.x, 123, 1e-2);
        EXPECT_NEAR(c.y, -456, 1e-2);
        Vec2 corner = lb.toPixels({-kCanvasWidth / 2, kCanvasHeight / 2});
        EXPECT_NEAR(corner.x, lb.offsetX, 1e-3);
        EXPECT_NEAR(corner.y, lb.offsetY, 1e-3);
    }
}

}  // namespace
}  // namespace wyr

namespace wyr {
namespace {

// What lies wholly outside the view is left out, but never a child that reaches back in: a
// zero-sized parent (the map's path of stones) or an off-screen one with a child in view.
TEST_F(RenderTest, OnlyWhatReachesIntoTheViewIsDrawn) {
    image("inside", {0, 0}, {200, 200}, Color::hex(0xFF0000));
    image("far", {3000, 0}, {200, 200}, Color::hex(0x00FF00));
    GameObject& path = world().createObject("Path", canvas_);
    path.size = {0, 0};
    path.setAnchoredPosition({0, 5000});
    image("stone", {300, -5000}, {100, 100}, Color::hex(0x0000FF), {}, &path);
    Image& away = image("away", {-4000, 0}, {100, 100}, Color::hex(0xFFFFFF));
    image("back", {4000, 400}, {100, 100}, Color::hex(0x00FF00), {}, &away.gameObject());
    GameObject& label = world().createObject("label", canvas_);
    label.setAnchoredPosition({0, -9000});
    label.size = {400, 100};
    label.addComponent<Text>().text = "far below";
    draw();
    DrawStats s = off_->stats();
    EXPECT_EQ(s.culled, 3) << "far, away and the label";
    EXPECT_EQ(s.drawn, 3) << "inside, stone and back";
    EXPECT_TRUE(near(at({0, 0}), kRed));
    EXPECT_TRUE(near(at({300, 0}), kBlue));
    EXPECT_TRUE(near(at({0, 400}), kGreen));
}

// A subtree that gives its reach is left out whole when the reach is out of view (one object
// counted), drawn as usual when the reach touches the view, even with its own rect outside.
TEST_F(RenderTest, SubtreeOutOfViewByItsReachIsLeftOutWhole) {
    struct Case {
        const char* what;
        Vec2 at;
        bool drawn;
    } cases[] = {
        {"far below", {0, -4000}, false},
        {"its rect outside, its reach inside", {0, -1400}, true},
        {"in view", {0, 0}, true},
    };
    for (const Case& c : cases) {
        TestHost host;
        GameObject& canvas = createCanvas(host.world(), "Canvas", 0);
        GameObject& button = host.world().createObject("Button", &canvas);
        button.setAnchoredPosition(c.at);
        button.size = {200, 200};
        button.drawReach = {400, 400};
        button.addComponent<Image>().color = Color::hex(0xFF0000);
        for (int i = 0; i < 3; ++i) {
            GameObject& look = host.world().createObject("Look", &button);
            look.size = {100, 100};
            look.setAnchoredPosition({0, 250});  // within the reach
            look.addComponent<Image>().color = Color::hex(0x00FF00);
        }
        off_->render(host.world());
        const DrawStats s = off_->stats();
        if (c.drawn) {
            EXPECT_EQ(s.culled + s.drawn, 4) << c.what;
            EXPECT_GE(s.drawn, 3) << c.what << ": the looks reach into the view";
        } else {
            EXPECT_EQ(s.culled, 1) << c.what;
            EXPECT_EQ(s.drawn, 0) << c.what;
        }
    }
}

// A backdrop wholly under opaque images is not drawn; a gap, a see-through tile or a turned one
// keeps it.
TEST_F(RenderTest, WhatOpaqueImagesHideWhollyIsNotDrawn) {
    struct Case {
        const char* what;
        float gap, alpha, turn;
        int covered;
    } cases[] = {
        {"two tiles edge to edge", 0, 1, 0, 1},
        {"a gap between the tiles", 40, 1, 0, 0},
        {"see-through tiles", 0, 0.9f, 0, 0},
        {"a turned tile", 0, 1, 0.5f, 0},
    };
    for (const Case& c : cases) {
        TestHost host;
        GameObject& canvas = createCanvas(host.world(), "Canvas", 0);
        auto add = [&](const char* name, Vec2 at, Vec2 size, Color colour, std::string sprite) {
            GameObject& o = host.world().createObject(name, &canvas);
            o.setAnchoredPosition(at);
            o.size = size;
            Image& img = o.addComponent<Image>();
            img.color = colour;
            img.sprite = std::move(sprite);
            return &o;
        };
        add("Viewport", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFF0000), "");
        const float h = kCanvasHeight / 2;
        add("Top", {0, h / 2 + c.gap / 2}, {kCanvasWidth, h}, {1, 1, 1, c.alpha}, "");
        add("Bottom", {0, -h / 2 - c.gap / 2}, {kCanvasWidth + 200, h}, {1, 1, 1, c.alpha}, "")
            ->localEulerAngles.z = c.turn;
        off_->render(host.world());
        EXPECT_EQ(off_->stats().covered, c.covered) << c.what;
        if (c.covered) {
            EXPECT_EQ(mismatches({-550, -1200, 550, 1200}, kWhite, 23), 0) << c.what;
        }
        if (c.gap > 0) {
            EXPECT_TRUE(near(at({0, 0}), kRed)) << c.what;
        }
    }
}

// A flat opaque backdrop over the whole view comes with the clear: the view takes its colour
// (and every change of it, as a flash tweens it), the letterbox stays black, and the pixels
// filled are only those of what is drawn over it. A backdrop short of the view is drawn as usual.
TEST_F(RenderTest, FlatBackdropComesWithTheClear) {
    struct Case {
        const char* what;
        int w, h;
        float backdropW;
        bool cleared;
    } cases[] = {
        {"the view's shape", 375, 812, kCanvasWidth, true},
        {"letterboxed at the sides", 500, 812, kCanvasWidth, true},
        {"letterboxed above and below", 375, 1000, kCanvasWidth, true},
        {"short of the view", 375, 812, kCanvasWidth - 300, false},
    };
    for (const Case& c : cases) {
        TestHost host;
        OffscreenRenderer off(c.w, c.h);
        ASSERT_TRUE(off.ok());
        GameObject& canvas = createCanvas(host.world(), "Canvas", 0);
        GameObject& bg = host.world().createObject("Background", &canvas);
        bg.size = {c.backdropW, kCanvasHeight};
        Image& backdrop = bg.addComponent<Image>();
        GameObject& spot = host.world().createObject("Spot", &bg);
        spot.size = {200, 200};
        spot.addComponent<Image>().color = Color::hex(0x0000FF);
        const Letterbox lb = Letterbox::fit(c.w, c.h);
        auto px = [&](Vec2 p) {
            Vec2 q = lb.toPixels(p);
            return rgb(off.pixel(static_cast<int>(q.x), static_cast<int>(q.y)));
        };
        for (uint32_t colour : {0xEEE9FFu, 0xFF6B6Bu}) {  // at rest, then mid-flash
            backdrop.color = Color::hex(colour);
            off.render(host.world());
            const Rgb want = rgb(colour);
            EXPECT_TRUE(near(px({-350, 1100}), want)) << c.what;
            EXPECT_TRUE(near(px({0, 0}), kBlue)) << c.what;
            if (lb.offsetX > 0) {
                EXPECT_TRUE(near(rgb(off.pixel(0, c.h / 2)), kBlack)) << c.what;
            }
            if (lb.offsetY > 0) {
                EXPECT_TRUE(near(rgb(off.pixel(c.w / 2, 0)), kBlack)) << c.what;
            }
            if (c.cleared) {
                EXPECT_LT(off.stats().screens, 0.05) << c.what << ": only the spot is filled";
            } else {
                EXPECT_GT(off.stats().screens, 0.7) << c.what;
                EXPECT_TRUE(near(px({-560, 0}), kBlack)) << c.what << ": beside the backdrop";
            }
        }
    }
}

// The background with the vignette in one layer, the plain background under what is drawn on
// top and the vignette over it, gives the picture of the vignette drawn over everything.
TEST_F(RenderTest, ScreenLayerLooksLikeTheVignetteOverEverything) {
    std::ofstream(dir_ / "art" / "backdrop.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1125" height="2436"><defs>)"
        << R"(<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="2436">)"
        << R"(<stop offset="0%" stop-color="#7B5CFA"/><stop offset="100%" stop-color="#4FC3F7"/>)"
        << R"x(</linearGradient></defs><rect width="1125" height="2436" fill="url(#g)"/></svg>)x";
    image("Background", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF), "backdrop");
    image("Corner", {-420, 1050}, {240, 240}, Color::hex(0x336699), "white");
    image("Middle", {100, -300}, {500, 300}, {0.9f, 0.5f, 0.1f, 0.6f});
    GameObject& label = world().createObject("Label", canvas_);
    label.setAnchoredPosition({0, 600});
    label.size = {900, 200};
    label.addComponent<Text>().text = "Would you rather";
    // An outlined figure near a corner: its ring reaches past its rect, into the dark edge.
    outlinedFigure({-400, -1050}, 200, 40).material.setFloat("_OutlineEnabled", 1);
    ScreenEffects& fx = world().createObject("Effects").addComponent<ScreenEffects>();
    fx.vignette.color = {0.29f, 0.17f, 0.56f, 0.5f};
    for (float intensity : {0.53f, 0.65f, 0.53f}) {
        fx.vignette.intensity = intensity;
        draw();
        ASSERT_TRUE(off_->stats().screenLayer);
        EXPECT_LT(off_->stats().screens, 2.0);
        size_t samples = 0;
        EXPECT_EQ(differFromUnlayered(3, samples), 0) << "intensity " << intensity;
    }
}

// A card with rounded corners hides the screen layer under its opaque core: the layer is left
// out there (fewer pixels filled) and the picture, with and without a vignette, is the one
// drawn without the layer.
TEST_F(RenderTest, OpaqueCoreOfACardHidesTheLayerUnderIt) {
    writeBackdropAndCard();
    image("Background", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF), "backdrop");
    image("Card", {0, 0}, {900, 1200}, Color::hex(0xFFFFFF), "card");
    ScreenEffects& fx = world().createObject("Effects").addComponent<ScreenEffects>();
    fx.vignette.color = {0.29f, 0.17f, 0.56f, 0.5f};
    const double card = 900.0 * 1200 / (kCanvasWidth * kCanvasHeight);
    for (float intensity : {0.f, 0.6f}) {
        fx.vignette.intensity = intensity;
        draw();
        ASSERT_TRUE(off_->stats().screenLayer);
        if (intensity == 0) {
            EXPECT_LT(off_->stats().screens, 1 + card * 0.3) << "the layer went under the card";
        }
        size_t samples = 0;
        EXPECT_EQ(differFromUnlayered(2, samples), 0) << "intensity " << intensity;
    }
}

// See-through art over the whole view, over a flat backdrop that flashes, is the screen layer:
// the picture is the one drawn without the layer, at rest and mid-flash, and the layer is left
// out under the opaque card on top.
TEST_F(RenderTest, SeeThroughArtOverAFlatBackdropIsALayer) {
    std::ofstream(dir_ / "art" / "pattern.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1125" height="2436">)"
        << R"(<circle cx="300" cy="600" r="280" fill="#FFFFFF" fill-opacity="0.5"/>)"
        << R"(<circle cx="800" cy="1900" r="350" fill="#000000" fill-opacity="0.3"/></svg>)";
    Image& backdrop =
        image("Background", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0x7B5CFA));
    image("Pattern", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF), "pattern",
          &backdrop.gameObject());
    image("Card", {0, 0}, {600, 600}, Color::hex(0x33CC66), "white");
    for (uint32_t colour : {0x7B5CFAu, 0xE04F56u}) {
        backdrop.color = Color::hex(colour);
        draw();
        ASSERT_TRUE(off_->stats().screenLayer);
        EXPECT_LT(off_->stats().screens, 1 + 600.0 * 600 / (kCanvasWidth * kCanvasHeight) * 0.3)
            << "the layer went under the card";
        // The layer is rasterised at the view's size, the sprite at its raster step: the
        // circles' antialiased rims may differ by a little.
        size_t samples = 0;
        const int differ = differFromUnlayered(2, samples);
        EXPECT_LT(differ, static_cast<int>(samples / 100)) << std::hex << colour;
    }
}

}  // namespace
}  // namespace wyr

namespace wyr {
namespace {

// Art looked up ahead: what shows, or also what is switched off for later; the full-screen art
// comes as the screen layer at the view's size.
TEST_F(RenderTest, ArtPreparedAheadCoversHiddenObjectsAndTheLayer) {
    std::ofstream(dir_ / "art" / "screen.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1125" height="2436">)"
        << R"(<rect width="1125" height="2436" fill="#336699"/></svg>)";
    image("Background", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF), "screen");
    Image& panel = image("Panel", {0, 0}, {300, 300}, Color::hex(0xFFFFFF), "quarters");
    panel.gameObject().setActive(false);
    PreparedArt::Wanted shown = PreparedArt::collect(world(), width_, height_);
    PreparedArt::Wanted all = PreparedArt::collect(world(), width_, height_, true);
    // The background is made as the layer only: a raster of its own would go unused.
    EXPECT_EQ(shown.sprites.size(), 0u);
    EXPECT_EQ(all.sprites.size(), 1u);
    EXPECT_EQ(all.layer, "screen");
    EXPECT_EQ(all.viewW, 375);
    EXPECT_EQ(PreparedArt::rasterise(all).count(), 2u) << "the hidden panel and the layer";
}

// Glyphs and kerning made ahead (off the renderer's thread, with fonts of their own) draw labels
// as the renderer's own do: bold, sized and outlined runs, kerned pairs and a character the font
// lacks included; the renderer then has no glyph left to rasterise.
TEST_F(RenderTest, GlyphsMadeAheadDrawLabelsAsTheRenderersOwn) {
    image("paper", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF));
    auto label = [&](const char* name, Vec2 at, const char* text, bool outlined) {
        GameObject& o = world().createObject(name, canvas_);
        o.size = {900, 400};
        o.setAnchoredPosition(at);
        Text& t = o.addComponent<Text>();
        t.text = text;
        t.fontSize = 70;
        if (outlined) t.outlineColor = Color::hex(0x3366CC);
    };
    label("Plain", {0, 500}, "Would you <b>rather</b>\n<size=40>fly</size> or swim? AVATAR", false);
    label("Outlined", {0, -300}, "Caf\u00e9 \u4e00 <b>42</b>!", true);
    draw();
    EXPECT_GT(off_->stats().glyphsMade, 20);
    OffscreenRenderer ahead(width_, height_);
    ASSERT_TRUE(ahead.ok());
    PreparedArt art = PreparedArt::rasterise(PreparedArt::collect(world(), width_, height_));
    EXPECT_GT(art.count(), 20u);
    ahead.adopt(std::move(art));
    ahead.render(world());
    EXPECT_EQ(ahead.stats().glyphsMade, 0);
    int differ = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) differ += ahead.pixel(x, y) != off_->pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// Sprite rasters made ahead (off the renderer's thread) come with what the renderer reads from
// their texels: a card's opaque cores hide what is under them and a see-through shape marks only
// the layer's cells its ink reaches, as with the renderer's own rasters; the picture and the
// pixels filled are the same.
TEST_F(RenderTest, SpritesMadeAheadCoverAndDrawAsTheRenderersOwn) {
    writeBackdropAndCard();
    std::ofstream(dir_ / "art" / "blob.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">)"
        << R"(<circle cx="260" cy="140" r="120" fill="#3366CC" fill-opacity="0.6"/></svg>)";
    image("Background", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF), "backdrop");
    image("Under", {-150, 200}, {700, 700}, Color::hex(0xFFFFFF), "blob");
    image("Card", {0, 0}, {900, 1200}, Color::hex(0xFFFFFF), "card");
    image("Over", {250, -600}, {600, 600}, Color::hex(0xFFFFFF), "blob");
    // Under a vignette the layer's cells follow the ink: plain where something is drawn over it.
    ScreenEffects& fx = world().createObject("Effects").addComponent<ScreenEffects>();
    fx.vignette.color = {0.29f, 0.17f, 0.56f, 0.5f};
    fx.vignette.intensity = 0.6f;
    draw();
    ASSERT_TRUE(off_->stats().screenLayer);
    OffscreenRenderer ahead(width_, height_);
    ASSERT_TRUE(ahead.ok());
    PreparedArt art = PreparedArt::rasterise(PreparedArt::collect(world(), width_, height_));
    EXPECT_EQ(art.count(), 4u) << "the card, the blob at two sizes and the layer";
    ahead.adopt(std::move(art));
    ahead.render(world());
    EXPECT_EQ(ahead.stats().spritesMade, 0) << "the background's art rasterised on the spot";
    EXPECT_EQ(ahead.stats().pixels, off_->stats().pixels);
    EXPECT_EQ(ahead.stats().drawn, off_->stats().drawn);
    int differ = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) differ += ahead.pixel(x, y) != off_->pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// When the atlas is full it starts over, and the glyphs of a label are rasterised again: the
// label then draws exactly as before (a glyph made again once moved right by its ink's edge).
TEST_F(RenderTest, LabelsDrawTheSameAfterTheAtlasStartsOver) {
    image("paper", {0, 0}, {kCanvasWidth, kCanvasHeight}, Color::hex(0xFFFFFF));
    GameObject& o = world().createObject("Label", canvas_);
    o.size = {1000, 300};
    o.setAnchoredPosition({0, 900});
    Text& t = o.addComponent<Text>();
    t.text = "Wavy <b>quilt</b> jam";
    t.fontSize = 90;
    draw();
    std::vector<uint32_t> before;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) before.push_back(off_->pixel(x, y));
    // Many see-through squares of their own art, under the label: more than the atlas holds.
    std::vector<GameObject*> squares;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "square" + std::to_string(i);
        std::ofstream(dir_ / "art" / (name + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            << R"(<rect width="100" height="100" fill="#)" << std::hex << (0x100000 + i * 4099)
            << R"(" fill-opacity="0.2"/></svg>)";
        squares.push_back(
            &image(name.c_str(), {0, -600}, {600, 600}, Color::hex(0xFFFFFF), name).gameObject());
        squares.back()->setSiblingIndex(1);
    }
    draw();  // the label's glyphs are laid out after the squares' rasters filled the atlas
    EXPECT_GT(off_->stats().glyphsMade, 0) << "the atlas did not start over";
    for (GameObject* sq : squares) sq->setActive(false);
    draw();
    int differ = 0;
    size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) differ += before[i++] != off_->pixel(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace wyr

namespace wyr {
namespace {

// A view of 90 x 195 on SDL's software renderer, and a background with a disc for the layer.
class ScreenLayerSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target_, nullptr);
        r_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(r_, nullptr);
    }
    void TearDown() override {
        if (r_) SDL_DestroyRenderer(r_);
        if (target_) SDL_FreeSurface(target_);
    }
    // The view with texture t copied over it.
    std::vector<uint32_t> shown(SDL_Texture* t) {
        SDL_RenderCopy(r_, t, nullptr, nullptr);
        const auto* px = static_cast<const uint32_t*>(target_->pixels);
        return std::vector<uint32_t>(px, px + kW * kH);
    }
    static std::string svg(const char* fill = "#7B5CFA") {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="195">)") +
               R"(<rect width="90" height="195" fill=")" + fill +
               R"("/><circle cx="45" cy="90" r="30" fill="#4FC3F7"/></svg>)";
    }
    static constexpr int kW = 90, kH = 195;
    static constexpr SDL_Color kPlum{74, 43, 143, 128};
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* r_ = nullptr;
};

// The steps a vignette comes back to (its rest and its flash) stay ready however many others a
// slider drag goes through, and look like steps composed when asked for.
TEST_F(ScreenLayerSteps, HeldStepsStayReadyThroughADrag) {
    std::vector<uint32_t> held, asked;
    {
        sdl::ScreenLayer layer(r_);
        ASSERT_NE(layer.plain("bg", svg(), kW, kH), nullptr);
        layer.hold({106, 130}, kPlum);
        sdl::ScreenLayer::Vignetted rest = layer.vignetted(106, kPlum);
        sdl::ScreenLayer::Vignetted flash = layer.vignetted(130, kPlum);
        ASSERT_TRUE(rest.combined && rest.vignette && flash.combined && flash.vignette);
        for (int bucket = 107; bucket < 136; ++bucket) layer.vignetted(bucket, kPlum);
        const uint64_t composed = layer.composed();
        EXPECT_EQ(layer.vignetted(106, kPlum).combined, rest.combined);
        EXPECT_EQ(layer.vignetted(130, kPlum).combined, flash.combined);
        EXPECT_EQ(layer.composed(), composed) << "a held step was composed again";
        held = shown(flash.combined);
    }
    {
        sdl::ScreenLayer layer(r_);
        ASSERT_NE(layer.plain("bg", svg(), kW, kH), nullptr);
        asked = shown(layer.vignetted(130, kPlum).combined);
    }
    EXPECT_EQ(held, asked);
}

// A background made ahead (on a worker) and offered goes up in bands over the frames before its
// scene; taking it up then composes and rasterises nothing, and it draws as one made on the spot.
TEST_F(ScreenLayerSteps, BackgroundMadeAheadIsTakenUpAsIs) {
    std::vector<uint32_t> ahead, onTheSpot;
    {
        sdl::ScreenLayer layer(r_);
        sdl::ScreenLayer::Made made =
            sdl::ScreenLayer::make("bg", svg(), kW, kH, {106, 130}, kPlum);
        ASSERT_EQ(made.name, "bg");
        EXPECT_TRUE(made.opaque);
        layer.offer(std::move(made));
        EXPECT_TRUE(layer.has("bg", kW, kH));
        for (int frame = 0; frame < 3; ++frame) layer.advance();  // part of it up, not all
        ASSERT_NE(layer.plain("bg", "not read", kW, kH), nullptr);
        ASSERT_TRUE(layer.vignetted(106, kPlum).combined);
        ahead = shown(layer.vignetted(130, kPlum).combined);
        EXPECT_EQ(layer.composed(), 0u) << "a step was composed on the spot";
    }
    {
        sdl::ScreenLayer layer(r_);
        ASSERT_NE(layer.plain("bg", svg(), kW, kH), nullptr);
        onTheSpot = shown(layer.vignetted(130, kPlum).combined);
    }
    EXPECT_EQ(ahead, onTheSpot);
}

// Going back to a scene takes its layer up again: the textures of the last few backgrounds are
// kept (not rasterised anew), and what is at hand is known, so a later visit can be prepared.
TEST_F(ScreenLayerSteps, RecentBackgroundsComeBackAsTheyWere) {
    sdl::ScreenLayer layer(r_);
    SDL_Texture* question = layer.plain("question", svg(), kW, kH);
    ASSERT_NE(question, nullptr);
    ASSERT_NE(layer.plain("map", svg("#4FC3F7"), kW, kH), nullptr);
    EXPECT_TRUE(layer.has("question", kW, kH));
    EXPECT_FALSE(layer.has("question", 45, 97)) << "another size is another raster";
    EXPECT_EQ(layer.plain("question", svg(), kW, kH), question);
    for (const char* other : {"a", "b", "c"}) layer.plain(other, svg("#FFFFFF"), kW, kH);
    EXPECT_FALSE(layer.has("question", kW, kH)) << "only the last few are kept";
    EXPECT_FALSE(layer.has("map", kW, kH));
}

// What a scene change lets go of (the steps of the background going, one no longer kept, one
// offered but not taken) passes its textures on to what the next scenes need, its blending set
// anew: past the first few backgrounds a tour makes no more textures, and each layer draws as one
// made in a fresh layer.
TEST_F(ScreenLayerSteps, SceneChangesPassTheirTexturesOn) {
    sdl::ScreenLayer layer(r_);
    const char* fills[] = {"#7B5CFA", "#4FC3F7", "#FFFFFF", "#E91E63"};
    uint64_t plateau = 0;
    sdl::ScreenLayer::Vignetted last;
    SDL_Texture* plain = nullptr;
    for (int k = 0; k < 12; ++k) {
        const std::string name = "scene" + std::to_string(k), fill = fills[k % 4];
        if (k % 3 == 2) {
            // Offered ahead, with its held steps, after one that is never taken up.
            layer.offer(sdl::ScreenLayer::make("unused", svg(fill.c_str()), kW, kH, {106}, kPlum));
            layer.offer(sdl::ScreenLayer::make(name, svg(fill.c_str()), kW, kH, {106}, kPlum));
            layer.offer(sdl::ScreenLayer::make("next", svg(fill.c_str()), kW, kH, {106}, kPlum));
            for (int frame = 0; frame < 2; ++frame) layer.advance();
        }
        plain = layer.plain(name, svg(fill.c_str()), kW, kH);
        ASSERT_NE(plain, nullptr);
        layer.vignetted(106, kPlum);
        last = layer.vignetted(130, kPlum);
        ASSERT_TRUE(last.combined && last.vignette);
        if (k == 5) plateau = layer.texturesMade();
    }
    EXPECT_EQ(layer.texturesMade(), plateau) << "textures let go of were not used again";
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(plain, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    SDL_GetTextureBlendMode(last.combined, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    SDL_GetTextureBlendMode(last.vignette, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    const std::vector<uint32_t> background = shown(plain), combined = shown(last.combined);
    sdl::ScreenLayer fresh(r_);
    const std::string fill = fills[11 % 4];
    ASSERT_NE(fresh.plain("scene11", svg(fill.c_str()), kW, kH), nullptr);
    EXPECT_EQ(background, shown(fresh.plain("scene11", svg(fill.c_str()), kW, kH)));
    EXPECT_EQ(combined, shown(fresh.vignetted(130, kPlum).combined));
}

}  // namespace
}  // namespace wyr
