#include "scenes/QuestionScene.h"

#include <array>
#include <string>
#include <vector>

#include "core/MoneyUI.h"
#include "core/Prefs.h"
#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "core/SceneNavigation.h"
#include "online/VeskoManager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"
#include "questions/Content.h"
#include "questions/HareLikeEffect.h"
#include "questions/LevelBar.h"
#include "questions/QuestionManager.h"
#include "questions/StatisticSlider.h"
#include "questions/WYRSlider.h"
#include "questions/endLevelPanelScript.h"
#include "scenes/Build.h"
#include "scenes/OnlineServices.h"
#include "scenes/SceneParts.h"
#include "scenes/StatBarColours.h"
#include "scenes/TextFit.h"
#include "ui/DecorativeEffects.h"
#include "ui/SettingsUI.h"
#include "ui/TutorialHands.h"
#include "ui/UIEffects.h"

namespace scenes {

namespace {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;

// ---- layout (canvas units, origin at the centre, y up) ----
constexpr float kTopRowY = 1085;
constexpr float kLevelRowY = 935;
constexpr float kTitleY = 715;
constexpr float kPictureY = 275;
constexpr float kOptionsY = -215;
constexpr float kOptionX = 268;
constexpr Vec2 kOptionSize{460, 290};
constexpr float kSliderY = -610;
constexpr float kSliderWidth = 800;  // the handle's travel; the track is drawn wider
constexpr float kNextY = -975;
constexpr float kPeekY = -958;
// The peeking figures are placed by anchored x (off screen +-1500, peeking +-770); their parents
// sit this far in from the screen centre so that +-770 shows the face at the screen edge.
constexpr float kPeekAnchor = 372;
constexpr float kStatBarWidth = 940;
// The statistics labels are laid out for a bar 600 units wide; their space is scaled to ours.
constexpr float kLabelSpaceScale = kStatBarWidth / 600.f;

const Color kShadowInk = Color::hex(0x2B2D42, 0.18f);

// A label centred on its parent's own centre.
wyr::Text& label(World& w, GameObject& parent, std::string name, std::string content, Vec2 pos,
                 Vec2 size, float fontSize, Color color = pal::ink) {
    wyr::Text& t =
        text(w, parent, std::move(name), std::move(content), pos, size, fontSize, color, true);
    return t;
}

// ---- the message screen shown when the content cannot be used ----

void brokenContentScene(World& w, const content::Content& c) {
    for (const content::Problem& p : c.problems) wyr::log::error("content: " + p.text());
    camera(w);
    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");
    image(w, canvas, "Card", "panel_card", {0, 0}, {900, 1200});
    label(w, canvas, "ProblemTitle", "Oops!", {0, 430}, {800, 150}, 100, pal::coral);
    std::string body = "The question cards could not be read.\n\n" + c.problems.front().text();
    if (c.problems.size() > 1) body += "\n(and " + std::to_string(c.problems.size() - 1) + " more)";
    wyr::Text& t = label(w, canvas, "ProblemText", body, {0, -60}, {780, 760}, 44);
    t.bold = false;
}

}  // namespace

void buildQuestionScene(World& w) {
    const std::string assetDir = content::assetDirectory();
    content::Content data = content::load(assetDir);
    if (data.questions.empty()) {
        brokenContentScene(w, data);
        return;
    }
    // Records with problems were left out; the rest of the catalogue still plays.
    for (const content::Problem& p : data.problems) wyr::log::error("content: " + p.text());

    // Systems made up front: one first made by a tween started from a pointer handler would join
    // the system list while the runtime walks it.
    w.system<wyr::TweenEngine>();
    camera(w);
    addOnlineServices(w);  // first: the controller's start reports to the hub
    GameObject& saveLoad = w.createObject("SaveLoadManager");
    saveLoad.addComponent<SaveLoadManager>();
    soundManager(w, assetDir);

    GameObject& vesko = w.createObject("VeskoManager");
    VeskoManager& store = vesko.addComponent<VeskoManager>();
    store.statisticSource = StatisticType::fromVeskoDB;
    store.questionDBName = "questions";
    store.userInfoDBName = "userInfo";

    GameObject& fxObj = w.createObject("ScreenEffects");
    wyr::ScreenEffects& fx = fxObj.addComponent<wyr::ScreenEffects>();
    // Deep violet edges, at half strength so the top bar and the next button stay bright.
    fx.vignette.color = withAlpha(pal::plum, 0.5f);
    vignetteEffectScript& vignette = fxObj.addComponent<vignetteEffectScript>();
    vignette.profile = &fx;
    vignette.MinIntensity = 0.53f;
    vignette.MaxIntensity = 0.65f;

    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");

    // ---- top rows: settings, coins, level ----
    wyr::Button& settingsButton =
        button(w, canvas, "SettingsButton", "button_round", {-455, kTopRowY}, {130, 130});
    image(w, settingsButton.gameObject(), "Icon", "icon_settings", {0, 4}, {74, 74});

    CoinCounter counter = coinCounter(w, canvas, {372, kTopRowY});
    wyr::Image& coinIcon = *counter.coin;
    wyr::Text& moneyText = *counter.moneyText;

    GameObject& levelObj = node(w, canvas, "LevelBar", {0, kLevelRowY}, {760, 150});
    image(w, levelObj, "Badge", "level_badge", {-305, 0}, {150, 150});
    wyr::Text& levelText =
        label(w, levelObj, "LevelText", "LEVEL\n1", {-305, -2}, {140, 120}, 34, pal::ink);
    levelText.lineSpacing = 1.0f;
    image(w, levelObj, "Track", "level_bar_bg", {80, 0}, {560, 64});
    wyr::Image& levelFill =
        image(w, levelObj, "Fill", "level_bar_fill", {80, 0}, {560, 64}, pal::sun);
    levelFill.fillMethod = wyr::FillMethod::Horizontal;
    levelFill.fillOrigin = 0;
    levelFill.fillAmount = 0;
    LevelBar& levelBar = levelObj.addComponent<LevelBar>();
    levelBar.levelText = &levelText;
    levelBar.progressImage = &levelFill;
    ScaleUpDownUIEffect& pulse = levelObj.addComponent<ScaleUpDownUIEffect>();
    pulse.playEffectAtStart = false;
    pulse.scaleUpValue = 0.15f;

    // ---- title and picture ----
    wyr::Text& title =
        skyLabel(w, canvas, "TitleText", "Would you rather \n<size=90><b>...</b></size> ...?",
                 {0, kTitleY}, {1040, 260}, 80);
    title.lineSpacing = 1.05f;

    GameObject& pictureCard = node(w, canvas, "PictureCard", {0, kPictureY}, {700, 540});
    pictureCard.localScale = {1.12f, 1.12f, 1};
    image(w, pictureCard, "Shadow", "card_picture", {0, -14}, {700, 540}, kShadowInk);
    image(w, pictureCard, "Frame", "card_picture", {0, 0}, {700, 540});
    wyr::Image& picture = image(w, pictureCard, "Picture", "", {0, 0}, {640, 480});
    picture.preserveAspect = true;
    picture.gameObject().setActive(false);  // the slider shows it when the scene starts
    GameObject& genericGuy =
        image(w, pictureCard, "GenericGuy", "generic_guy", {0, -6}, {420, 490}).gameObject();
    genericGuy.setActive(false);

    // ---- option cards: coral left with its left arrow, teal right with its right arrow ----
    struct Side {
        GameObject* card;
        wyr::Text* text;
        GameObject* result;
    };
    auto optionCard = [&](const char* name, const char* textName, const char* sprite, float x,
                          bool left) {
        // No separate shadow: the art carries its own, and a faded card must not show a dark box.
        GameObject& card = image(w, canvas, name, sprite, {x, kOptionsY}, kOptionSize).gameObject();
        // The arrow sits at the outer edge of the art; the text keeps clear of it.
        float textX = left ? 24.f : -24.f;
        wyr::Text& t = label(w, card, textName, "", {textX, 4}, {370, 230}, 56, pal::white);
        t.outlineColor = withAlpha(pal::ink, 0.25f);
        TextFit& fit = t.gameObject().addComponent<TextFit>();
        fit.label = &t;
        fit.maxFontSize = 56;
        // Faded in on the chosen side when the answer is taken.
        wyr::Image& mark =
            image(w, card, "Result", "result_mark", {left ? -180.f : 180.f, 120}, {120, 120});
        mark.color.a = 0;
        return Side{&card, &t, &mark.gameObject()};
    };
    Side leftSide = optionCard("LeftOption", "LeftOptionText", "option_left", -kOptionX, true);
    Side rightSide = optionCard("RightOption", "RightOptionText", "option_right", kOptionX, false);

    // ---- peeking figures ----
    GameObject& leftPeek = node(w, canvas, "LeftPeek", {kPeekAnchor, kPeekY}, {0, 0});
    GameObject& leftHare =
        image(w, leftPeek, "LeftHare", "hare_left", {-1500, 0}, {420, 520}).gameObject();
    GameObject& rightPeek = node(w, canvas, "RightPeek", {-kPeekAnchor, kPeekY}, {0, 0});
    GameObject& rightHare =
        image(w, rightPeek, "RightHare", "hare_right", {1500, 0}, {420, 520}).gameObject();

    // ---- statistics display (hidden until the answer) ----
    GameObject& stats = node(w, canvas, "Statistics", {0, kSliderY}, {kStatBarWidth * 0.4f, 140});
    wyr::Image& statTrack =
        image(w, stats, "Track", "stat_bar_fill", {0, 0}, {kStatBarWidth, 110}, pal::teal);
    wyr::Image& statFill =
        image(w, stats, "Fill", "stat_bar_fill", {0, 0}, {kStatBarWidth, 110}, pal::coral);
    statFill.fillMethod = wyr::FillMethod::Horizontal;
    statFill.fillAmount = 0.5f;
    GameObject& labelSpace = node(w, stats, "Labels", {0, 0}, {600, 110});
    labelSpace.localScale = {kLabelSpaceScale, kLabelSpaceScale, 1};
    wyr::Text& leftPct = label(w, labelSpace, "LeftPercentageText", "50%", {-150, 0}, {170, 70},
                               58 / kLabelSpaceScale, pal::white);
    wyr::Text& rightPct = label(w, labelSpace, "RightPercentageText", "50%", {150, 0}, {170, 70},
                                58 / kLabelSpaceScale, pal::white);
    leftPct.outlineColor = withAlpha(pal::ink, 0.3f);
    rightPct.outlineColor = withAlpha(pal::ink, 0.3f);
    // The display's own slider (30..70) is 0.4 of the bar wide: its handle, the marker, then sits
    // exactly on the split of the bar, whose fill runs from 0.3 to 0.7.
    GameObject& marker = image(w, stats, "Marker", "stat_marker", {0, 100}, {72, 96}).gameObject();
    GameObject& maskImage = node(w, stats, "MaskImage", {0, 0}, {10, 10});
    wyr::Slider& statSlider = stats.addComponent<wyr::Slider>();
    statSlider.minValue = 30;
    statSlider.maxValue = 70;
    statSlider.wholeNumbers = true;
    statSlider.interactable = false;
    statSlider.handleRect = marker.handle();
    statSlider.setValueWithoutNotify(50);
    StatisticSlider& statistic = stats.addComponent<StatisticSlider>();
    statistic.leftPercentageText = &leftPct;
    statistic.rightPercentageText = &rightPct;
    statistic.leftSideBG = &statTrack;
    statistic.rightSideBG = &statTrack;
    statistic.selectedSideColor = pal::sun;
    statistic.BGFillBar = &statFill;
    statistic.maskImage = maskImage.handle();
    ststisticTextsScript& follow = stats.addComponent<ststisticTextsScript>();
    follow.fillBar = &statFill;
    follow.leftText = leftPct.gameObject().handle();
    follow.rightText = rightPct.gameObject().handle();
    StatBarColours& colours = stats.addComponent<StatBarColours>();
    colours.fill = &statFill;
    colours.track = &statTrack;
    colours.left = pal::coral;
    colours.right = pal::teal;
    stats.setActive(false);

    // ---- the answer slider ----
    GameObject& sliderObj = image(w, canvas, "WYRSlider", "", {0, kSliderY}, {kSliderWidth, 180},
                                  withAlpha(pal::white, 0))
                                .gameObject();
    sliderObj.getComponent<wyr::Image>()->raycastTarget = true;  // the whole strip takes the finger
    image(w, sliderObj, "Track", "slider_track", {0, 0}, {940, 90});
    wyr::Image& sliderFill =
        image(w, sliderObj, "Fill", "slider_fill", {0, 0}, {940, 90}, withAlpha(pal::white, 0));
    sliderFill.fillMethod = wyr::FillMethod::Horizontal;
    GameObject& dotsRow = node(w, sliderObj, "Dots", {0, -125}, {520, 60});
    // Below the strip (so not a pointer target), hidden with the slider once answered.
    wyr::Text& hint = label(w, sliderObj, "Hint", "Slide to your side", {0, -215}, {800, 80}, 46,
                            withAlpha(pal::white, 0.9f));
    hint.outlineColor = withAlpha(pal::plum, 0.45f);
    GameObject& handle =
        image(w, sliderObj, "Handle", "slider_handle", {0, 0}, {170, 170}).gameObject();
    GameObject& ballSeat =
        image(w, handle, "BallSeat", "ball_target", {0, 118}, {76, 76}).gameObject();

    wyr::Slider& slider = sliderObj.addComponent<wyr::Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = false;
    slider.fillRect = sliderFill.gameObject().handle();
    slider.handleRect = handle.handle();
    slider.setValueWithoutNotify(5);
    WYRSlider& wyrSlider = sliderObj.addComponent<WYRSlider>();
    wyrSlider.questionImage = &picture;
    wyrSlider.leftOption = leftSide.card->handle();
    wyrSlider.leftOptionResult = leftSide.result->handle();
    wyrSlider.leftOptionText = leftSide.text;
    wyrSlider.rightOption = rightSide.card->handle();
    wyrSlider.rightOptionResult = rightSide.result->handle();
    wyrSlider.rightOptionText = rightSide.text;
    wyrSlider.handle = handle.handle();
    wyrSlider.leftLimit = 1;
    wyrSlider.rightLimit = 9;

    // A meter of dots filling outward from the middle as the slider leans. d0 and d1 fill to half
    // each, so they are the two halves of the middle dot; d2 d3 are the next pair; d4 d5 fill to
    // half, so they are the inner halves of the outer pair. Side pieces grow from their edge
    // nearest the middle; the middle dot closes in from both edges.
    dotLikeEffect& dots = dotsRow.addComponent<dotLikeEffect>();
    const std::array<float, 5> socketX{-200, -100, 0, 100, 200};
    for (size_t i = 0; i < socketX.size(); ++i)
        image(w, dotsRow, "Socket" + std::to_string(i), "dot_bg", {socketX[i], 0}, {56, 56},
              withAlpha(pal::white, 0.85f));
    struct Piece {
        float x;
        int origin;  // 0: from the left edge, 1: from the right edge
    };
    const std::array<Piece, 6> pieces{{{0, 1}, {0, 0}, {-100, 1}, {100, 0}, {-200, 1}, {200, 0}}};
    for (size_t i = 0; i < pieces.size(); ++i) {
        wyr::Image& d = image(w, dotsRow, "Dot" + std::to_string(i), "dot", {pieces[i].x, 0},
                              {56, 56}, pal::sun);
        d.fillMethod = wyr::FillMethod::Horizontal;
        d.fillOrigin = pieces[i].origin;
        d.fillAmount = 0;
        dots.dotImages.push_back(&d);
    }

    // ---- the small ball riding on the handle, jumping between the cards on the answer ----
    GameObject& ballGoal = node(w, canvas, "BallGoal", {0, kOptionsY}, {10, 10});
    GameObject& ball = image(w, canvas, "Ball", "ball", {0, kSliderY + 118}, {56, 56}).gameObject();
    topcikDeneme& ballFx = ball.addComponent<topcikDeneme>();
    ballFx.targetFirst = ballSeat.handle();
    ballFx.secondTarget = ballGoal.handle();

    HareLikeEffect& hares = w.createObject("HareEffect", &canvas).addComponent<HareLikeEffect>();
    hares.leftHare = leftHare.handle();
    hares.rightHare = rightHare.handle();

    wyr::Ref<WYRSlider> sliderRef(&wyrSlider);
    wyr::Ref<HareLikeEffect> haresRef(&hares);
    slider.onValueChanged.add([sliderRef](float) { sliderRef->ValueChanged(); },
                              "WYRSlider.ValueChanged");
    slider.onValueChanged.add([haresRef](float) { haresRef->ValueChanged(); },
                              "HareLikeEffect.ValueChanged");
    slider.onPress.add([sliderRef] { sliderRef->SlideStateControl(true); },
                       "WYRSlider.SlideStateControl");
    slider.onRelease.add([sliderRef] { sliderRef->SlideStateControl(false); },
                         "WYRSlider.SlideStateControl");
    slider.onRelease.bind(&wyrSlider, "ResetSlider");

    // ---- next button (hidden until the answer) ----
    wyr::Button& nextButton =
        button(w, canvas, "NextButton", "button_next", {0, kNextY}, {520, 170});
    label(w, nextButton.gameObject(), "Label", "NEXT", {-38, 6}, {360, 120}, 72, pal::white)
        .outlineColor = withAlpha(pal::ink, 0.25f);
    nextButton.gameObject().setActive(false);

    // ---- coins: the show starts at the statistics bar and lands on the counter's coin ----
    GameObject& coinShow = node(w, canvas, "CoinShow", {0, kSliderY}, {10, 10});
    MoneyUI& money = coinShow.addComponent<MoneyUI>();
    money.coinUIText = &moneyText;
    money.target = coinIcon.gameObject().handle();
    money.maxCoins = 20;
    money.minAnimDuration = 0.5f;
    money.maxAnimDuration = 0.9f;
    money.easeType = wyr::Ease::InOutQuad;
    money.spread = 320 * wyr::kWorldPerCanvas;
    money.animatedCoinTemplate = [](GameObject& c) {
        c.size = {84, 84};
        auto& img = c.addComponent<wyr::Image>();
        img.sprite = "coin";
        img.raycastTarget = false;
    };

    // ---- tutorial: a hand sweeping over the slider; the first press on the slider dismisses it
    // ----
    GameObject& tutorial =
        node(w, canvas, "TutorialPanel", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});
    wyr::FadeGroup& tutorialFade = tutorial.addComponent<wyr::FadeGroup>();
    tutorialFade.alpha = 0;
    tutorialFade.blocksRaycasts = false;  // the player answers through it
    // Between the option cards and the ball: the hand below does the showing.
    GameObject& bubble =
        image(w, tutorial, "Bubble", "", {0, kSliderY + 200}, {760, 96}, pal::white).gameObject();
    bubble.getComponent<wyr::Image>()->cornerRadius = 48;
    label(w, bubble, "Text", "Slide to pick your side!", {0, 0}, {720, 86}, 50, pal::violet);
    GameObject& handTrack = node(w, tutorial, "HandTrack", {0, kSliderY}, {10, 10});
    GameObject& hand = image(w, handTrack, "Hand", "hand", {0, -110}, {170, 204}).gameObject();
    handAnimScript& handAnim = hand.addComponent<handAnimScript>();
    handAnim.tutPanel = tutorial.handle();
    handAnim.settingButton = &settingsButton;
    handAnim.secondAnim = false;
    wyr::Ref<handAnimScript> handRef(&handAnim);
    slider.onPress.bind(&handAnim, "exitTutorial");
    slider.onRelease.bind(&handAnim, "exitTutorial");

    // ---- settings panel (hidden; scales open when shown) ----
    SettingsUI& settingsUI = settingsPanel(w, canvas);
    GameObject& settings = settingsUI.gameObject();

    // ---- level-end panel on its own canvas (raised to drawing order 6 when it opens) ----
    GameObject& endCanvas = wyr::createCanvas(w, "EndLevelCanvas", 2);
    GameObject& endRoot = w.createObject("EndLevel", &endCanvas);
    endRoot.size = {wyr::kCanvasWidth, wyr::kCanvasHeight};
    GameObject& endPanel =
        node(w, endRoot, "EndLevelPanel", {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});
    // The top row (coins) stays in sight, so paying for the card shows on the balance; a clear
    // blocker over it keeps its buttons from being pressed under the panel.
    constexpr float kDimTop = kTopRowY - 70;
    image(w, endPanel, "Dim", "", {0, (kDimTop - wyr::kCanvasHeight / 2) / 2},
          {wyr::kCanvasWidth, kDimTop + wyr::kCanvasHeight / 2}, pal::plum)
        .raycastTarget = true;
    image(w, endPanel, "TopBlocker", "", {0, (kDimTop + wyr::kCanvasHeight / 2) / 2},
          {wyr::kCanvasWidth, wyr::kCanvasHeight / 2 - kDimTop}, withAlpha(pal::plum, 0.35f))
        .raycastTarget = true;
    std::vector<wyr::ObjectHandle> confetti;
    const std::array<const char*, 3> confettiArt{"confetti_a", "confetti_b", "confetti_c"};
    for (size_t i = 0; i < confettiArt.size(); ++i)
        confetti.push_back(image(w, endPanel, "Confetti" + std::to_string(i), confettiArt[i],
                                 {0, 700 - static_cast<float>(i) * 620}, {1125, 900})
                               .gameObject()
                               .handle());
    skyLabel(w, endPanel, "Header", "LEVEL UP!", {0, 770}, {1000, 160}, 120).color = pal::sun;
    skyLabel(w, endPanel, "Subtitle", "A fun fact for you", {0, 635}, {1000, 100}, 56);
    GameObject& flash =
        image(w, endPanel, "UnlockFlash", "unlock_flash", {0, 200}, {1000, 1000}).gameObject();
    flash.setActive(false);
    GameObject& cardRoot = node(w, endPanel, "Card", {0, 200}, {720, 520});
    GameObject& locked =
        image(w, cardRoot, "LockedCard", "reward_locked", {0, 0}, {720, 520}).gameObject();
    wyr::Text& lockedText =
        label(w, locked, "LockedText", "", {0, 172}, {620, 130}, 46, pal::white);
    lockedText.outlineColor = withAlpha(pal::plum, 0.7f);
    GameObject& unlocked =
        image(w, cardRoot, "UnlockedCard", "reward_unlocked", {0, 0}, {720, 520}).gameObject();
    wyr::Text& unlockedText =
        label(w, unlocked, "UnlockedText", "", {0, 8}, {590, 400}, 46, pal::ink);
    unlocked.setActive(false);

    wyr::Button& rewarded = panelPill(w, endPanel, "RewardedButton", "button_pill_violet", -250,
                                      "WATCH", "icon_video", pal::white);
    wyr::Button& coinButton = panelPill(w, endPanel, "CoinButton", "button_pill_sun", -440,
                                        "UNLOCK 100", "coin", pal::ink);
    wyr::Button& endNext = panelPill(w, endPanel, "EndLevelNextButton", "button_pill_teal", -700,
                                     "CONTINUE", nullptr, pal::white);
    endPanel.setActive(false);

    endLevelPanelScript& endLevel = endRoot.addComponent<endLevelPanelScript>();
    endLevel.unlockedContent = data.cards.unlocked;
    endLevel.locakedContent = data.cards.locked;
    endLevel.unlockedContentText = &unlockedText;
    endLevel.locakedContentText = &lockedText;
    endLevel.lockedPanel = locked.handle();
    endLevel.unlockedPanel = unlocked.handle();
    endLevel.rewardedButton = rewarded.gameObject().handle();
    endLevel.coinButton = coinButton.gameObject().handle();
    endLevel.nextButton = endNext.gameObject().handle();
    endLevel.konfeti = confetti;
    endLevel.unlockEffect = flash.handle();
    rewarded.onClick.bind(&endLevel, "unlockCardAdsButton");
    coinButton.onClick.bind(&endLevel, "unlockCardCoinButton");
    endNext.onClick.bind(&endLevel, "nextButtonPressed");

    // ---- the controller ----
    GameObject& managerObj = w.createObject("QuestionManager");
    QuestionManager& qm = managerObj.addComponent<QuestionManager>();
    qm.mecType = MecType::Slider;
    qm.questionPerLevel = 3;
    qm.questions = std::move(data.questions);
    qm.levelBar = levelObj.handle();
    qm.moneyText = &moneyText;
    qm.wyrText = &title;
    qm.questionSprite = &picture;
    qm.genericGuy = genericGuy.handle();
    qm.leftOptionText = leftSide.text;
    qm.rightOptionText = rightSide.text;
    qm.wyrSlider = sliderObj.handle();
    qm.fakeStatistic = stats.handle();
    qm.nextButton = nextButton.gameObject().handle();
    qm.settingsPanel = settings.handle();
    qm.tutorialPanel = tutorial.handle();
    qm.dragDropOptions = false;
    qm.tutorialHand = handRef;
    nextButton.onClick.bind(&qm, "NextButton");
    settingsButton.onClick.bind(&qm, "OpenSettings");
}

void buildComingSoonScene(World& w) {
    camera(w);
    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");
    image(w, canvas, "Shadow", "panel_card", {0, 86}, {860, 900}, kShadowInk);
    image(w, canvas, "Card", "panel_card", {0, 100}, {860, 900});
    label(w, canvas, "ComingSoonText", "Coming soon", {0, 160}, {760, 160}, 96, pal::violet);
    wyr::Text& sub = label(w, canvas, "ComingSoonSubtitle", "This mini-game is still being built.",
                           {0, 20}, {700, 160}, 46, pal::ink);
    sub.bold = false;
    wyr::Button& back =
        button(w, canvas, "BackToMapButton", "button_pill_teal", {0, -220}, {560, 150});
    label(w, back.gameObject(), "Label", "BACK TO MAP", {0, 6}, {480, 110}, 56, pal::white);
    goToMapScript& nav = back.gameObject().addComponent<goToMapScript>();
    back.onClick.bind(&nav, "goToMap");
}

}  // namespace scenes
