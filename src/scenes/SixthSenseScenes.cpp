#include "scenes/SixthSenseScenes.h"

#include <array>
#include <string>
#include <vector>

#include "minigames/sixth_sense/SixthSense.h"
#include "minigames/sixth_sense/SixthSenseClick.h"
#include "platform/ui/ui.h"
#include "scenes/Build.h"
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

Header header(World& w, GameObject& canvas, const std::string& title, const std::string& prompt) {
    Header h;
    wyr::Text& t = skyLabel(w, canvas, "TitleText", title, {0, 1010}, {1000, 140}, 96);
    t.color = palette::sun;
    h.badge = &image(w, canvas, "DifficultyBadge", "", {0, 870}, {420, 130}).gameObject();
    // The label carries its bubble, so both go when the countdown is hidden.
    h.timer = &skyLabel(w, canvas, "SixthSenseTimer", "10", {0, 715}, {520, 150}, 76);
    h.timer->wrap = false;
    auto& bubble = h.timer->gameObject().addComponent<wyr::Image>();
    bubble.color = withAlpha(palette::white, 0.16f);
    bubble.cornerRadius = 75;
    bubble.raycastTarget = false;
    // No outline: the prompt fades with its colour's alpha.
    h.choose = &text(w, canvas, "ChooseText", prompt, {0, 560}, {1000, 130}, 54, palette::sun);
    return h;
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
    camera(w);
    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_sixth_sense");
    Header h = header(w, canvas, "SIXTH SENSE", "Which circle hides the treasure?");
    wyr::Text& hint = footer(w, canvas, "Trust your sixth sense and tap one!");

    // Each circle sits in a slot of its own: the reveal lifts it within the slot.
    const std::array<Vec2, 4> slots{Vec2{-255, 190}, Vec2{255, 190}, Vec2{-255, -320},
                                    Vec2{255, -320}};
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
    game.difficulties = kBadges;
    game.timer = h.timer;
    game.Choose = h.choose;
    game.text = &hint;
    game.difficulty = h.badge->handle();
    game.EndPanel = panel.handle();
    game.TutorialPanel = help.handle();
    game.confeti = confeti.handle();
    game.circlesArray = std::move(circles);
    next.onClick.bind(&game, "Next");
}

}  // namespace scenes
