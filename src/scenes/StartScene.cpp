#include "scenes/StartScene.h"

#include "core/RootManager.h"
#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/assets.h"
#include "platform/ui/ui.h"
#include "scenes/Build.h"
#include "scenes/OnlineServices.h"
#include "ui/TutorialHands.h"

WYR_NO_METHODS(StartScreenLayer)

void StartScreenLayer::update() {
    auto* canvas = gameObject().getComponent<wyr::Canvas>();
    auto* fade = gameObject().getComponent<wyr::FadeGroup>();
    if (!canvas || !fade) return;
    canvas->sortingOrder =
        fade->alpha > 0.f ? scenes::kStartScreenShownOrder : scenes::kStartScreenHiddenOrder;
}

namespace scenes {
namespace {

using wyr::Vec2;
using wyr::Vec3;

// Layout of the start screen (canvas units, origin at the centre, y up).
constexpr Vec2 kLogoAt{0, 700};
constexpr float kFiguresY = -110;
constexpr Vec2 kFigureSize{396, 572};
constexpr float kFigureOffstageX = 820;  // where the figures wait, outside the screen
constexpr float kFigureInX = 345;        // first move: slide in
constexpr float kFigureCloseX = 265;     // second move: step up to each other
constexpr float kFigureCloseLift = 30;
constexpr Vec2 kBarAt{0, -800};

void logo(wyr::World& w, wyr::GameObject& screen) {
    wyr::GameObject& logo = node(w, screen, "Logo", kLogoAt, {900, 500});
    image(w, logo, "LogoBubble", "logo_bubble", {0, 0}, {900, 500});
    // The bubble's coral half carries "Would you", the teal half "rather?"; the bolt splits them.
    wyr::Text& left =
        text(w, logo, "LogoLeft", "Would\nyou", {-250, 34}, {400, 320}, 78, palette::white);
    left.outlineColor = palette::plum;
    left.lineSpacing = 0.95f;
    wyr::Text& right =
        text(w, logo, "LogoRight", "rather?", {244, 34}, {400, 320}, 74, palette::white);
    right.outlineColor = palette::plum;
    wyr::Text& tagline = text(w, screen, "Tagline", "Pick a side. See who agrees!",
                              {0, kLogoAt.y - 330}, {1000, 90}, 54, palette::white);
    tagline.outlineColor = palette::plum;
}

// A figure and its two target objects; returns the figure.
wyr::GameObject& figure(wyr::World& w, wyr::GameObject& screen, const char* name,
                        const char* sprite, float side, std::array<wyr::ObjectHandle, 4>& targets,
                        int first) {
    wyr::GameObject& in =
        node(w, screen, std::string(name) + "Target1", {side * kFigureInX, kFiguresY}, {10, 10});
    wyr::GameObject& close = node(w, screen, std::string(name) + "Target2",
                                  {side * kFigureCloseX, kFiguresY + kFigureCloseLift}, {10, 10});
    targets[static_cast<size_t>(first)] = in.handle();
    targets[static_cast<size_t>(first + 2)] = close.handle();
    return image(w, screen, name, sprite, {side * kFigureOffstageX, kFiguresY}, kFigureSize)
        .gameObject();
}

wyr::Image& loadingBar(wyr::World& w, wyr::GameObject& screen) {
    wyr::GameObject& bar = node(w, screen, "LoadingBar", kBarAt, {700, 70});
    image(w, bar, "LoadingBarBg", "loading_bar_bg", {0, 0}, {700, 70});
    wyr::Image& fill =
        image(w, bar, "LoadingBarFill", "loading_bar_fill", {0, 0}, {700, 70}, palette::sun);
    fill.fillMethod = wyr::FillMethod::Horizontal;
    fill.fillOrigin = 0;
    fill.fillAmount = 0;

    // The label pulses and the star beside the bar wiggles with it.
    wyr::Text& label = text(w, screen, "LoadingText", "Loading...", {kBarAt.x, kBarAt.y - 110},
                            {700, 110}, 64, palette::white);
    label.outlineColor = palette::plum;
    wyr::Image& star = image(w, bar, "LoadingStar", "icon_star", {-350, 4}, {120, 120});
    star.gameObject().addComponent<tapToStarthandAnim>().textObj = label.gameObject().handle();
    return fill;
}

// The start screen: one persistent canvas that fades out over the map it loads.
void startScreen(wyr::World& w) {
    wyr::GameObject& screen = wyr::createCanvas(w, "StartScreen", kStartScreenShownOrder);
    screen.addComponent<wyr::FadeGroup>();
    screen.addComponent<StartScreenLayer>();
    image(w, screen, "Background", "bg_start", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});

    std::array<wyr::ObjectHandle, 4> targets;
    wyr::GameObject& sol = figure(w, screen, "FigureLeft", "figure_left", -1, targets, 0);
    wyr::GameObject& sag = figure(w, screen, "FigureRight", "figure_right", 1, targets, 1);
    // "or" between the two sides; the figures slide in around it.
    wyr::GameObject& badge =
        image(w, screen, "OrBadge", "level_badge", {0, kFiguresY + 170}, {170, 170}).gameObject();
    text(w, badge, "OrText", "or", {0, 6}, {170, 170}, 64, palette::ink);
    logo(w, screen);
    wyr::Image& fill = loadingBar(w, screen);

    auto& anim = screen.addComponent<StartGameScreenAnim>();
    anim.fillbar = &fill;
    anim.sol = sol.handle();
    anim.sag = sag.handle();
    anim.solSagTargets = targets;
}

void music(wyr::World& w) {
    wyr::GameObject& o = w.createObject("bgMusic");
    auto& source = o.addComponent<wyr::AudioSource>();
    if (auto* mixer = w.service<wyr::audio::Mixer>())
        source.clip = mixer->loadClip(wyr::assetPath("audio/music_loop.wav"));
    source.group = wyr::audio::Group::Music;
    source.loop = true;
    source.playOnAwake = true;
    o.addComponent<bgMusic>();
}

// ---- Analytics: the start-up component, the analytics hub and the ad manager.
void analytics(wyr::World& w) {
    addOnlineServices(w);
}

}  // namespace

void buildStartScene(wyr::World& w) {
    w.system<wyr::AudioSystem>();
    camera(w);
    // Its wake writes the first-launch settings, so the music's start finds "music opened" rather
    // than no setting at all (which would silence it).
    w.createObject("SaveLoadManager").addComponent<SaveLoadManager>();
    music(w);
    w.createObject("RootManager").addComponent<RootManager>();
    analytics(w);
    startScreen(w);
}

}  // namespace scenes
