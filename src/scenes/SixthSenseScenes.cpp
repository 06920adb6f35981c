#include "scenes/SixthSenseScenes.h"

#include <array>
#include <string>
#include <vector>

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/sixth_sense/Cookie.h"
#include "minigames/sixth_sense/Fortunes.h"
#include "minigames/sixth_sense/SixthSense.h"
#include "minigames/sixth_sense/SixthSenseClick.h"
#include "minigames/sixth_sense/SixthSenseClickII.h"
#include "minigames/sixth_sense/SixthSenseII.h"
#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui.h"
#include "scenes/Build.h"
#include "scenes/MiniGameScene.h"
#include "scenes/SceneParts.h"
#include "ui/UIEffects.h"

namespace scenes {

namespace {

using wyr::GameObject;
using wyr::Vec2;
using wyr::World;

// The badge pictures: one to five stars of five.
const std::vector<std::string> kBadges{"badge_1", "badge_2", "badge_3", "badge_4", "badge_5"};
const std::array<const char*, 5> kHiddenObjects{"hidden_gem", "hidden_crown", "hidden_clover",
                                                "hidden_star", "hidden_key"};

// What both games show above the play area.
struct Header {
    wyr::Text* timer = nullptr;
    wyr::Text* choose = nullptr;
    GameObject* badge = nullptr;
};

// top: the title's height; the rest follows below it.
Header header(World& w, GameObject& canvas, const std::string& title, const std::string& prompt,
              float top) {
    Header h;
    wyr::Text& t = skyLabel(w, canvas, "TitleText", title, {0, top}, {1000, 140}, 96);
    t.color = palette::sun;
    h.badge = &image(w, canvas, "DifficultyBadge", "", {0, top - 140}, {420, 130}).gameObject();
    // The label carries its bubble, so both go when the countdown is hidden.
    h.timer = &skyLabel(w, canvas, "SixthSenseTimer", "10", {0, top - 295}, {520, 150}, 76);
    h.timer->wrap = false;
    auto& bubble = h.timer->gameObject().addComponent<wyr::Image>();
    bubble.color = withAlpha(palette::white, 0.16f);
    bubble.cornerRadius = 75;
    bubble.raycastTarget = false;
    // No outline: the prompt fades with its colour's alpha.
    h.choose =
        &text(w, canvas, "ChooseText", prompt, {0, top - 450}, {1000, 130}, 54, palette::sun);
    return h;
}

// The fields both controllers have under the same names.
template <class Game>
void configure(Game& g, const Header& h, wyr::Text& hint, GameObject& tutorialPanel,
               GameObject& confetti, GameObject& resultPanel) {
    g.difficulties = kBadges;
    g.timer = h.timer;
    g.Choose = h.choose;
    g.text = &hint;
    g.difficulty = h.badge->handle();
    g.EndPanel = resultPanel.handle();
    g.TutorialPanel = tutorialPanel.handle();
    g.confeti = confetti.handle();
}

wyr::Text& footer(World& w, GameObject& canvas, const std::string& hint) {
    wyr::Text& t = skyLabel(w, canvas, "HintText", hint, {0, -760}, {980, 130}, 46);
    t.bold = false;
    return t;
}

// The instructions overlay: it fades in and out, and never takes a tap.
GameObject& tutorial(World& w, GameObject& canvas, const std::string& title,
                     const std::string& body) {
    GameObject& panel = node(w, canvas, "TutorialPanel", {0, -80}, {960, 720});
    auto& group = panel.addComponent<wyr::FadeGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;
    image(w, panel, "Card", "", {0, 0}, {960, 720}, withAlpha(palette::ink, 0.86f)).cornerRadius =
        60;
    image(w, panel, "Eye", "sixth_circle", {0, 200}, {220, 220});
    text(w, panel, "Title", title, {0, 30}, {880, 110}, 70, palette::sun);
    text(w, panel, "Body", body, {0, -170}, {840, 260}, 48, palette::white, false);
    return panel;
}

GameObject& confetti(World& w, GameObject& canvas) {
    GameObject& c = node(w, canvas, "Confetti", {0, 500}, {wyr::kCanvasWidth, 900});
    image(w, c, "ConfettiA", "confetti_a", {0, 0}, {wyr::kCanvasWidth, 900});
    image(w, c, "ConfettiB", "confetti_b", {0, -500}, {wyr::kCanvasWidth, 900});
    c.setActive(false);
    return c;
}

}  // namespace

void buildSixthSenseScene(World& w) {
    // The same frame as the paying games (coins, settings, the way back to the map), without the
    // end panel: this round pays nothing.
    MiniGameScene scene =
        buildMiniGameScene(w, {.background = "bg_sixth_sense", .endPanel = false});
    GameObject& canvas = *scene.canvas;
    Header h = header(w, canvas, "SIXTH SENSE", "Which circle hides the treasure?", 880);
    wyr::Text& hint = footer(w, canvas, "Trust your sixth sense and tap one!");

    // Each circle sits in a slot of its own: the reveal lifts it within the slot.
    const std::array<Vec2, 4> slots{Vec2{-255, 130}, Vec2{255, 130}, Vec2{-255, -380},
                                    Vec2{255, -380}};
    std::vector<wyr::Ref<SixthSenseClick>> circles;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        GameObject& slot = node(w, canvas, "Slot" + n, slots[static_cast<size_t>(i)], {400, 400});
        wyr::Button& b = button(w, slot, "Circle" + n, "sixth_circle", {0, 0}, {380, 380});
        image(w, b.gameObject(), "HiddenObject", kHiddenObjects[static_cast<size_t>(i)], {0, 0},
              {250, 250})
            .gameObject()
            .setActive(false);
        auto& circle = b.gameObject().addComponent<SixthSenseClick>();
        circle.CircleNo = i;
        b.onClick.bind(&circle, "Click");
        circles.push_back(&circle);
    }

    GameObject& confeti = confetti(w, canvas);

    GameObject& panel =
        image(w, canvas, "ResultPanel", "result_card", {0, -850}, {940, 440}).gameObject();
    text(w, panel, "ResultText", "", {0, 100}, {860, 150}, 110, palette::violet);
    wyr::Button& next =
        button(w, panel, "ResultNextButton", "button_pill_teal", {0, -90}, {560, 150});
    skyLabel(w, next.gameObject(), "Label", "NEXT", {0, 6}, {480, 110}, 60);
    panel.setActive(false);

    GameObject& help = tutorial(w, canvas, "Bonus round!",
                                "One of the four circles hides a treasure. Feel which one and tap "
                                "it before the time runs out.");

    auto& game = w.createObject("SixthSense").addComponent<SixthSense>();
    configure(game, h, hint, help, confeti, panel);
    game.circlesArray = std::move(circles);
    next.onClick.bind(&game, "Next");
}

namespace {

constexpr float kCardRest = 0.7f;  // SixthSenseClickII cards rest at this scale

// The fortune cookie with its hint, and the fortune that fades in over it when it breaks: the
// broken cookie on a white ground the colour of the panel covers the cracked one.
Cookie& cookie(World& w, GameObject& panel) {
    wyr::Button& b = button(w, panel, "Cookie", "cookie_whole", {0, 70}, {460, 350});
    text(w, b.gameObject(), "CookieHint", "You felt it right!\nTap the cookie for your fortune.",
         {0, 330}, {860, 190}, 52, palette::violet);
    auto& c = b.gameObject().addComponent<Cookie>();
    c.cookies = {"cookie_cracked", "cookie_more_cracked"};
    b.onClick.bind(&c, "Click");

    GameObject& fortune = node(w, panel, "Fortune", {0, 0}, {900, 1000});
    auto& group = fortune.addComponent<wyr::FadeGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;
    GameObject& broken = node(w, fortune, "BrokenCookie", {0, 0}, {900, 1000});
    image(w, broken, "Halves", "cookie_broken", {0, 80}, {640, 434});
    image(w, broken, "Slip", "fortune_slip", {0, -300}, {880, 235});
    text(w, fortune, "FortuneText", "", {0, -300}, {740, 170}, 44, palette::ink);
    c.text = fortune.handle();

    std::vector<content::Problem> problems;
    c.cookiesMessage = content::loadFortunes(wyr::assetDirectory(), problems);
    for (const content::Problem& p : problems) wyr::log::error(p.text());
    return c;
}

}  // namespace

void buildSixthSenseIIScene(World& w) {
    MiniGameScene scene = buildMiniGameScene(w, {.background = "bg_sixth_sense"});
    GameObject& canvas = *scene.canvas;
    Header h = header(w, canvas, "SIXTH SENSE II", "Which card hides the treasure?", 880);
    wyr::Text& hint = footer(w, canvas, "Feel it, then tap a card!");

    // The dealt cards stand centred in one row; the reveal moves the winner down out of it.
    GameObject& row = node(w, canvas, "Cards", {0, 40}, {wyr::kCanvasWidth, 440});
    row.addComponent<wyr::HorizontalLayoutGroup>().spacing = 218;
    std::vector<wyr::Ref<SixthSenseClickII>> cards;
    std::vector<wyr::ObjectHandle> cardObjects;
    for (int i = 0; i < 5; ++i) {
        wyr::Button& b =
            button(w, row, "Card" + std::to_string(i + 1), "sixth_card", {0, 0}, {300, 430});
        GameObject& o = b.gameObject();
        o.localScale = {kCardRest, kCardRest, 1};
        image(w, o, "HiddenObject", kHiddenObjects[static_cast<size_t>(i)], {0, 0}, {260, 260})
            .gameObject()
            .setActive(false);
        image(w, o, "Marker", "sixth_card_marker", {0, 48}, {340, 560})
            .gameObject()
            .setActive(false);
        auto& card = o.addComponent<SixthSenseClickII>();
        card.CircleNo = i;
        b.onClick.bind(&card, "Click");
        cards.push_back(&card);
        cardObjects.push_back(o.handle());
        o.setActive(false);
    }

    GameObject& confeti = confetti(w, canvas);

    // The scene's result panel: 0 the emptied label, 1 a glow, 2 the cookie, 3 the fortune.
    wyr::Image& card = image(w, canvas, "ResultPanel", "cookie_card", {0, -130}, {940, 1240});
    card.raycastTarget = true;  // the cards underneath take no more taps
    GameObject& panel = card.gameObject();
    text(w, panel, "ResultText", "", {0, 520}, {860, 120}, 70, palette::violet);
    GameObject& glow =
        image(w, panel, "Glow", "unlock_flash", {0, 70}, {760, 760}, withAlpha(palette::sun, 0.5f))
            .gameObject();
    glow.addComponent<rotateUIScript>().speed = 20;
    Cookie& fortuneCookie = cookie(w, panel);
    fortuneCookie.gameObject().setActive(false);
    panel.setActive(false);

    GameObject& help = tutorial(w, canvas, "Sixth sense II",
                                "One of the cards hides a treasure. Feel which one and tap it "
                                "before the time runs out: a hit pays 100 coins.");

    auto& game = w.createObject("SixthSenseII").addComponent<SixthSenseII>();
    configure(game, h, hint, help, confeti, panel);
    game.moneyText = scene.moneyText;
    game.circlesArray = std::move(cards);
    game.circlesArrayG = std::move(cardObjects);
    game.endMiniGamePanel = scene.endPanel->gameObject().handle();
}

}  // namespace scenes
