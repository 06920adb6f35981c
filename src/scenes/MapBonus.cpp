#include "scenes/MapBonus.h"

#include "map/MapQuestionButton.h"
#include "map/MapQuestionPopUp.h"
#include "platform/ui/ui.h"
#include "scenes/Build.h"
#include "ui/UIEffects.h"

namespace scenes {

void addMapBonus(wyr::World& w) {
    // Above the map but below the online services' canvas (ads cover everything).
    wyr::GameObject& canvas = wyr::createCanvas(w, "MapBonusCanvas", 10);

    // The path swings at most 395 units either side of the centre with its buttons; the bubble
    // stays in the margin beyond that.
    wyr::Button& bubble =
        button(w, canvas, "MapBonusButton", "map_question_bubble", {-478, 1030}, {140, 149});
    bubble.gameObject().addComponent<MapQuestionButton>();
    auto& pulse = bubble.gameObject().addComponent<ScaleUpDownUIEffect>();
    pulse.staticScaler = true;
    pulse.scaleUpValue = 0.08f;
    pulse.scaleEffectTime = 0.8f;
    pulse.easeType = wyr::Ease::InOutSine;

    wyr::GameObject& popUp =
        node(w, canvas, "MapBonusPopUp", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});
    wyr::Color dim = palette::ink;
    dim.a = 0.6f;
    // Takes every tap outside the card, so the map underneath stays still.
    image(w, popUp, "Dim", "", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight}, dim).raycastTarget =
        true;
    image(w, popUp, "Card", "result_card", {0, 40}, {940, 900});
    image(w, popUp, "Circle", "sixth_circle", {0, 330}, {260, 260});
    text(w, popUp, "Title", "Bonus round!", {0, 130}, {820, 120}, 80, palette::violet);
    text(w, popUp, "Body",
         "Four circles, one hidden treasure. Can your sixth sense find it in ten seconds?",
         {0, -40}, {780, 220}, 46, palette::ink, false);
    wyr::Button& play =
        button(w, popUp, "MapBonusPlayButton", "button_pill_sun", {0, -250}, {560, 150});
    wyr::Text& playLabel =
        text(w, play.gameObject(), "Label", "PLAY", {0, 6}, {480, 110}, 60, palette::white);
    playLabel.outlineColor = palette::plum;
    wyr::Button& exit =
        button(w, popUp, "MapBonusExitButton", "button_round", {400, 430}, {130, 130});
    image(w, exit.gameObject(), "Icon", "icon_close", {0, 4}, {60, 60});

    auto& controller = popUp.addComponent<MapQuestionPopUp>();
    play.onClick.bind(&controller, "PlayButton");
    exit.onClick.bind(&controller, "ExitButton");
    popUp.setActive(false);

    const wyr::ObjectHandle target = popUp.handle();
    bubble.onClick.add([target] { target->setActive(true); }, "MapBonusPopUp.SetActive(true)");
}

}  // namespace scenes
