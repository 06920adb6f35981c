#include "scenes/MapScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "core/SaveLoadManager.h"
#include "map/MapLevelButton.h"
#include "map/MapManager.h"
#include "online/TevoDemoScript.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/ui.h"
#include "questions/Content.h"
#include "questions/QuestionManager.h"
#include "scenes/Build.h"
#include "scenes/MapBonus.h"
#include "scenes/MapLayout.h"
#include "scenes/OnlineServices.h"
#include "ui/UIEffects.h"

namespace scenes {

float mapPathX(float depth) {
    constexpr float kSwing = 285;        // canvas units either side of the centre line
    constexpr float kWavelength = 1900;  // depth of one full left-right-left swing
    return kSwing * std::sin(2 * std::numbers::pi_v<float> * (depth - 9750) / kWavelength + 0.6f);
}

MapExtent mapExtent(float topStopDepth) {
    MapExtent e;
    const float needed = kMapBottomDepth - (topStopDepth - kMapTopRoom);
    e.tiles = std::max(1, static_cast<int>(std::ceil(needed / kMapTileHeight)));
    e.height = kMapTileHeight * static_cast<float>(e.tiles);
    e.topDepth = kMapBottomDepth - e.height;
    e.pivotY = kMapBottomDepth / e.height;
    e.scrollTop = e.topDepth + wyr::kCanvasHeight / 2;
    e.scrollBottom = kMapBottomDepth - wyr::kCanvasHeight / 2;
    return e;
}

namespace {

using wyr::Vec2;

constexpr float kButtonSize = 220;
constexpr float kDotSpacing = 70;     // along the path
constexpr float kDotClearance = 165;  // no stepping stone this close to a button's centre
constexpr float kTrailLength = 420;   // stones below the first stop
constexpr float kOpeningGlide = 700;  // the content starts this far above its target
const wyr::Color kMapGreen = wyr::Color::hex(0x9FDCA3);  // the tiles' grass, behind everything

// The catalogue and the level length decide the map's length; a broken catalogue still gets a
// map of one level. The remote level length is known here once any scene has started the ad
// service (the start screen does).
int catalogueLevels(wyr::World& w) {
    const auto c = content::loadShared(content::assetDirectory());
    const int perLevel =
        TevoDemoScript::RemoteQuestionPerLevel(w.service<wyr::services::AdMediation>())
            .value_or(kQuestionsPerMapLevel);
    return std::max(1, mapLevelsFor(static_cast<int>(c->questions.size()), perLevel));
}

Vec2 stopPosition(float depth) {
    return {mapPathX(depth), -depth};
}

// Tiles from the bottom up for the whole length: meadow between each two others, which take
// turns (desert, snowfield); their edges are meadow so any two meet cleanly.
void tiles(wyr::World& w, wyr::GameObject& content, const MapExtent& extent) {
    static const char* const kBiomes[] = {"map_tile", "map_tile_alt", "map_tile", "map_tile_snow"};
    for (int k = 0; k < extent.tiles; ++k) {
        const float y = -kMapBottomDepth + kMapTileHeight * (static_cast<float>(k) + 0.5f);
        image(w, content, "Tile" + std::to_string(k), kBiomes[k % 4], {0, y},
              {wyr::kCanvasWidth, kMapTileHeight});
    }
}

// Where the stones go between two depths: evenly spaced along the curve, clear of the ends.
std::vector<Vec2> stonesBetween(float fromDepth, float toDepth, float clearFrom, float clearTo) {
    // The curve sampled finely, with its running length.
    std::vector<Vec2> pts;
    std::vector<float> along{0};
    const float step = fromDepth > toDepth ? -2.f : 2.f;
    for (float d = fromDepth;; d += step) {
        if ((step < 0 && d < toDepth) || (step > 0 && d > toDepth)) d = toDepth;
        pts.push_back(stopPosition(d));
        if (pts.size() > 1)
            along.push_back(along.back() + wyr::length(pts.back() - pts[pts.size() - 2]));
        if (d == toDepth) break;
    }
    std::vector<Vec2> out;
    const float usable = along.back() - clearFrom - clearTo;
    if (usable <= 0) return out;
    const int count = std::max(1, static_cast<int>(std::lround(usable / kDotSpacing)) + 1);
    size_t j = 0;
    for (int k = 0; k < count; ++k) {
        const float at = clearFrom + (count == 1 ? usable / 2
                                                 : usable * static_cast<float>(k) /
                                                       static_cast<float>(count - 1));
        while (j + 1 < along.size() && along[j + 1] < at) ++j;
        out.push_back(pts[j]);
    }
    return out;
}

// Stepping stones along the path: evenly spaced between each two stops, clear of the buttons,
// plus a short trail below the first stop where the journey starts. Sampling the curve is most
// of the map's build, and the stops come back the same each visit: the places are kept. The
// stones come in groups of a few stretches, each saying how far it reaches, so the renderer
// leaves out the groups far from the screen whole instead of looking at every stone.
void path(wyr::World& w, wyr::GameObject& content, const std::vector<MapStop>& stops) {
    constexpr int kStretchesPerGroup = 4;  // about half a screen of depth
    constexpr float kStoneSize = 60;
    wyr::GameObject& dots = node(w, content, "Path", {0, 0}, {0, 0});
    using Span = std::tuple<float, float, float, float>;
    static std::mutex lock;
    static std::map<Span, std::vector<Vec2>> kept;
    std::vector<Span> spans{{stops.front().depth + kTrailLength, stops.front().depth, 0.f,
                             kDotClearance}};
    for (size_t i = 0; i + 1 < stops.size(); ++i)
        spans.emplace_back(stops[i].depth, stops[i + 1].depth, kDotClearance, kDotClearance);
    int n = 0, groups = 0, stretches = 0;
    std::vector<Vec2> group;
    auto flush = [&] {
        if (group.empty()) return;
        Vec2 lo = group.front(), hi = group.front();
        for (Vec2 p : group) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        // A whole-unit origin keeps each stone's place exact: stone - origin is representable.
        const Vec2 origin{std::round((lo.x + hi.x) / 2), std::round((lo.y + hi.y) / 2)};
        wyr::GameObject& g = node(w, dots, "Stones" + std::to_string(groups++), origin, {0, 0});
        g.drawReach = {std::max(hi.x - origin.x, origin.x - lo.x) + kStoneSize / 2,
                       std::max(hi.y - origin.y, origin.y - lo.y) + kStoneSize / 2};
        for (Vec2 p : group)
            image(w, g, "PathDot" + std::to_string(n++), "map_path_dot", p - origin,
                  {kStoneSize, kStoneSize});
        group.clear();
    };
    for (const Span& span : spans) {
        {
            std::lock_guard hold(lock);
            auto it = kept.find(span);
            if (it == kept.end())
                it = kept.emplace(span, std::apply(stonesBetween, span)).first;
            if (it->second.empty()) continue;
            group.insert(group.end(), it->second.begin(), it->second.end());
        }
        if (++stretches % kStretchesPerGroup == 0) flush();
    }
    flush();
}

wyr::GameObject& look(wyr::World& w, wyr::GameObject& button, const char* name) {
    wyr::GameObject& o = node(w, button, name, {0, 0}, {kButtonSize, kButtonSize});
    o.setActive(false);
    return o;
}

// A face of the button: the round level art, or the mini-game hexagon of the same look.
void face(wyr::World& w, wyr::GameObject& parent, const char* name, const MapStop& s,
          const char* look) {
    image(w, parent, name, std::string(s.miniGame ? "minigame_" : "level_") + look, {0, 0},
          {kButtonSize, kButtonSize});
}

const char* ringSprite(const MapStop& s) {
    return s.miniGame ? "minigame_ring" : "level_fill_ring";
}

void fillTrack(wyr::World& w, wyr::GameObject& parent, const MapStop& s) {
    wyr::Color c = palette::plum;
    c.a = 0.22f;
    image(w, parent, "FillTrack", ringSprite(s), {0, 0}, {kButtonSize, kButtonSize}, c);
}

const char* kindIcon(MiniGameKind kind) {
    switch (kind) {
        case MiniGameKind::Matching:
            return "mg_matching";
        case MiniGameKind::SlideToSide:
            return "mg_slide";
        case MiniGameKind::SixthSense:
            return "mg_sixth";
    }
    return "mg_matching";
}

// One map button with the looks MapLevelButton switches: child order is draw order, so the
// completed face covers the current face (a completed button shows both) and the lock covers both.
MapLevelButton& mapButton(wyr::World& w, wyr::GameObject& content, const MapStop& s) {
    const std::string name = (s.miniGame ? "MiniGame" : "Level") + std::to_string(s.number);
    wyr::Button& button =
        scenes::button(w, content, name, s.miniGame ? "minigame_base" : "level_button_base",
                       stopPosition(s.depth), {kButtonSize, kButtonSize});
    wyr::GameObject& o = button.gameObject();
    // Its looks, the pulsing highlight (320, up to 1.14x) and the opening burst (400 at 1.15x)
    // stay within 300 of its centre: far from the screen the renderer skips the whole button.
    o.drawReach = {300, 300};
    auto& comp = o.addComponent<MapLevelButton>();
    button.onClick.bind(&comp, "GoToLevel");

    wyr::GameObject& current = look(w, o, "CurrentMode");
    wyr::Color glow = palette::white;
    wyr::Image& highlight =
        image(w, current, "Highlight", "level_highlight", {0, 0}, {320, 320}, glow);
    auto& pulse = highlight.gameObject().addComponent<ScaleUpDownUIEffect>();
    pulse.staticScaler = true;
    pulse.scaleUpValue = 0.14f;
    pulse.scaleEffectTime = 0.55f;
    pulse.easeType = wyr::Ease::InOutSine;
    face(w, current, "CurrentFace", s, "current");
    fillTrack(w, current, s);

    wyr::GameObject& completed = look(w, o, "CompletedMode");
    face(w, completed, "CompletedFace", s, "completed");
    fillTrack(w, completed, s);

    wyr::Image& fill =
        image(w, o, "Fill", ringSprite(s), {0, 0}, {kButtonSize, kButtonSize}, palette::violet);
    fill.fillMethod = wyr::FillMethod::Radial360;
    fill.fillOrigin = 2;  // from the top, clockwise
    fill.fillAmount = 0;

    wyr::GameObject& locked = look(w, o, "LockedMode");
    face(w, locked, "LockedFace", s, "locked");
    wyr::GameObject& lock = image(w, locked, "Lock", "icon_lock", {66, -62}, {92, 92}).gameObject();
    wyr::GameObject& lockStar =
        image(w, locked, "LockStar", "lock_star", {66, -62}, {100, 100}).gameObject();
    lock.setActive(!s.miniGame);
    lockStar.setActive(s.miniGame);

    if (s.miniGame) {
        // Which game waits here shows in every look, the lock included.
        image(w, o, "Icon", kindIcon(s.kind), {0, 16}, {108, 108});
    } else {
        wyr::Text& label = text(w, o, "Number", std::to_string(s.number), {0, 10},
                                {kButtonSize, kButtonSize}, 92, palette::white);
        label.outlineColor = palette::ink;
    }

    wyr::GameObject& effect = look(w, o, "OpenEffect");
    image(w, effect, "Burst", "open_effect", {0, 0}, {400, 400});
    effect.localScale = {0.4f, 0.4f, 1};
    auto& open = effect.addComponent<OpenCloseUIEffect>();
    open.objectDefaultScale = 1.15f;
    open.effectTime = 0.35f;
    open.easeType = wyr::Ease::OutBack;
    effect.addComponent<rotateUIScript>().speed = 70;

    comp.currentMode = current.handle();
    comp.fillImage = fill.gameObject().handle();
    comp.completedMode = completed.handle();
    comp.lockedMode = locked.handle();
    comp.lockImage = lock.handle();
    comp.lockImageStar = lockStar.handle();
    comp.openEffect = effect.handle();
    comp.isMiniGame = s.miniGame;
    if (s.miniGame) {
        comp.miniGameIndex = s.number;
        comp.miniGameEnumNo = s.miniGameEnumNo;
        comp.miniGameOne = s.scene() == 4;
        comp.miniGameTwo = s.scene() == 5;
        comp.miniGameThree = s.scene() == 6;
    }
    return comp;
}

}  // namespace

void buildMapScene(wyr::World& w) {
    camera(w);
    addOnlineServices(w);
    w.createObject("SaveLoadManager").addComponent<SaveLoadManager>();
    // Unconfigured, as Instance() would make it, but there before the remote level length
    // arrives: the current level's fill counts with it.
    w.createObject("QuestionManager").addComponent<QuestionManager>();

    const std::vector<MapStop> stops = mapStops(catalogueLevels(w));
    const MapExtent extent = mapExtent(stops.back().depth);

    wyr::GameObject& canvas = wyr::createCanvas(w, "MapCanvas", 0);
    wyr::Image& viewport = image(w, canvas, "Viewport", "", {0, 0},
                                 {wyr::kCanvasWidth, wyr::kCanvasHeight}, kMapGreen);
    viewport.raycastTarget = true;  // drags anywhere on the map scroll it

    wyr::GameObject& content = node(w, viewport.gameObject(), "ScrollContent",
                                    {0, extent.scrollTop}, {wyr::kCanvasWidth, extent.height});
    content.pivot = {0.5f, extent.pivotY};
    auto& scroll = viewport.gameObject().addComponent<wyr::ScrollView>();
    scroll.content = content.handle();
    scroll.minY = extent.scrollTop;
    scroll.maxY = extent.scrollBottom;

    tiles(w, content, extent);
    path(w, content, stops);

    // Above the last stop: the road goes on.
    const float signDepth = stops.back().depth - 300;
    wyr::GameObject& sign = image(w, content, "ComingSoon", "button_pill_violet",
                                  {mapPathX(signDepth), -signDepth}, {560, 150})
                                .gameObject();
    text(w, sign, "Label", "More levels soon!", {0, 8}, {520, 120}, 50, palette::white)
        .outlineColor = palette::plum;

    std::vector<wyr::ObjectHandle> levelButtons;
    MapLevelButton* guard = nullptr;  // a mini-game stop guards the level right after it
    for (const MapStop& s : stops) {
        MapLevelButton& b = mapButton(w, content, s);
        if (s.miniGame) {
            guard = &b;
            continue;
        }
        if (guard) b.connectedMiniGame = guard;
        guard = nullptr;
        levelButtons.push_back(b.gameObject().handle());
    }

    auto& manager = w.createObject("MapManager").addComponent<MapManager>();
    manager.scrollContent = content.handle();
    manager.levelButtons = std::move(levelButtons);

    // Open a little above the player's stretch so the opening scroll is a short glide onto it;
    // with no target (past the last level) the map stays at the top, by the sign.
    const auto* store = w.service<wyr::KeyValueStore>();
    const int level = store && store->hasKey("level") ? store->getInt("level") : 1;
    if (std::optional<float> y = manager.ScrollTargetFor(level))
        content.localPosition.y =
            std::clamp(*y - kOpeningGlide, extent.scrollTop, extent.scrollBottom);

    addMapBonus(w);
}

}  // namespace scenes
