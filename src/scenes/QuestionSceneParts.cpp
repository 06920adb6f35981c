/*
 * Builds the parts of a question scene that do not depend on how the player answers, and wires
 * them to the components that run them. A scene calls loadContent first and stops if it reports
 * failure, then calls services, then makes the visible parts, and finally hands them to
 * controller. The pieces are linked by pointers and handles: the coin text and icon made by
 * topRows are used again by coinShow and controller, and the statistics bar and next button stay
 * hidden until something activates them. Creation order matters throughout, since starts run in
 * that order and later siblings draw over earlier ones.
 */
#include "scenes/QuestionSceneParts.h"

#include <string>
#include <vector>

#include "core/MoneyUI.h"
#include "core/SaveLoadManager.h"
#include "online/VeskoManager.h"
#include "platform/tween/tween.h"
#include "questions/LevelBar.h"
#include "questions/StatisticSlider.h"
#include "questions/endLevelPanelScript.h"
#include "scenes/OnlineServices.h"
#include "scenes/StatBarColours.h"
#include "ui/DecorativeEffects.h"
#include "ui/UIEffects.h"

namespace scenes::question {

using wyr::Color;
using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;

namespace {

// The statistics labels are laid out for a bar 600 units wide; their space is scaled to ours.
constexpr float kLabelSpaceScale = kStatBarWidth / 600.f;

// ---- the message screen shown when the content cannot be used ----

void brokenContentScene(World& w, const content::Content& c) {
    // Every problem goes to the log, while the screen has room only for the first one and a count.
    // The list must hold at least one problem, because front() is read below.
    for (const content::Problem& p : c.problems) wyr::log::error("content: " + p.text());
    // This screen makes its own camera, because it is built instead of the normal scene, before
    // services() has made one.
    camera(w);
    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");
    image(w, canvas, "Card", "panel_card", {0, 0}, {900, 1200});
    label(w, canvas, "ProblemTitle", "Oops!", {0, 430}, {800, 150}, 100, pal::coral);
    std::string body = "The question cards could not be read.\n\n" + c.problems.front().text();
    // The first problem is already shown in full, so only the rest are counted: with 4 problems
    // the line reads "(and 3 more)", and with one it is left out.
    if (c.problems.size() > 1) body += "\n(and " + std::to_string(c.problems.size() - 1) + " more)";
    wyr::Text& t = label(w, canvas, "ProblemText", body, {0, -60}, {780, 760}, 44);
    t.bold = false;
}

}  // namespace

// Forwards to the shared text() with its last argument fixed to true. Callers that want a lighter
// face clear bold on the returned text, as the problem screen does.
wyr::Text& label(World& w, GameObject& parent, std::string name, std::string content, Vec2 pos,
                 Vec2 size, float fontSize, Color color) {
    return text(w, parent, std::move(name), std::move(content), pos, size, fontSize, color, true);
}

// Success means at least one question was loaded, even if other records had problems. When ok
// comes back false the message screen is already in the world, so the caller must return without
// building anything more.
content::Content loadContent(World& w, const std::string& assetDir, bool& ok) {
    content::Content data = content::load(assetDir);
    ok = !data.questions.empty();
    if (!ok) {
        // The message screen logs the problems itself, so returning here keeps them from being
        // logged a second time by the loop below.
        brokenContentScene(w, data);
        return data;
    }
    // Records with problems were left out; the rest of the catalogue still plays.
    for (const content::Problem& p : data.problems) wyr::log::error("content: " + p.text());
    return data;
}

// Makes the invisible parts of the scene. Call it before controller(), so that the hub, the save
// manager and the sound manager are created ahead of the question controller.
void services(World& w, const std::string& assetDir) {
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
    // Both limits must be set before the held pair below is filled, since that pair is read back
    // from these two fields. Changing the numbers here therefore changes both places together.
    vignette.MinIntensity = 0.53f;
    vignette.MaxIntensity = 0.65f;
    // At rest and in the flicker at the answer it takes these two.
    fx.vignette.held = {vignette.MinIntensity, vignette.MaxIntensity};
}

// Returns pointers to the objects that later steps need, so this has to run before coinShow() and
// controller().
TopRows topRows(World& w, GameObject& canvas) {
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
    // The bar fills from its left edge and starts empty; the fill image is then handed to LevelBar
    // as its progress image.
    levelFill.fillMethod = wyr::FillMethod::Horizontal;
    levelFill.fillOrigin = 0;
    levelFill.fillAmount = 0;
    LevelBar& levelBar = levelObj.addComponent<LevelBar>();
    levelBar.levelText = &levelText;
    levelBar.progressImage = &levelFill;
    // The pulse sits on the whole row, so badge, text and bar grow together. It does not play when
    // the scene starts and has to be triggered.
    ScaleUpDownUIEffect& pulse = levelObj.addComponent<ScaleUpDownUIEffect>();
    pulse.playEffectAtStart = false;
    pulse.scaleUpValue = 0.15f;
    return {&settingsButton, &coinIcon, &moneyText, &levelObj};
}

wyr::Text& title(World& w, GameObject& canvas) {
    wyr::Text& t =
        skyLabel(w, canvas, "TitleText", "Would you rather \n<size=90><b>...</b></size> ...?",
                 {0, kTitleY}, {1040, 260}, 80);
    t.lineSpacing = 1.05f;
    return t;
}

// The two-coloured bar is a coral fill lying over a full-width teal track: the part the fill
// leaves uncovered is the right side's share. All of it hangs under one object, so a single
// activation shows the bar, labels and marker together.
GameObject& statistics(World& w, GameObject& parent, float y) {
    // ---- statistics display (hidden until the answer) ----
    GameObject& stats = node(w, parent, "Statistics", {0, y}, {kStatBarWidth * 0.4f, 140});
    wyr::Image& statTrack =
        image(w, stats, "Track", "stat_bar_fill", {0, 0}, {kStatBarWidth, 110}, pal::teal);
    wyr::Image& statFill =
        image(w, stats, "Fill", "stat_bar_fill", {0, 0}, {kStatBarWidth, 110}, pal::coral);
    statFill.fillMethod = wyr::FillMethod::Horizontal;
    statFill.fillAmount = 0.5f;
    GameObject& labelSpace = node(w, stats, "Labels", {0, 0}, {600, 110});
    // The labels are placed in a 600-unit space that is scaled to the real bar, so x = -150 and
    // 150 land in the middle of each half at any width. The font size is divided by the same scale
    // to cancel it out: on a 900-unit bar the scale is 1.5, the font is set to about 38.7, and it
    // appears at 58.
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
    // Worked example for a 60 percent left share: the slider stands at (60 - 30) / 40 = 0.75 of
    // its travel, which is 0.25 × 0.4 = 0.1 of the bar width right of centre. A fill of 0.6 ends
    // at the same place. Changing the limits or the 0.4 width alone would pull the marker off the
    // split.
    statSlider.minValue = 30;
    statSlider.maxValue = 70;
    statSlider.wholeNumbers = true;
    // The slider only displays a value, so the player must not be able to drag it.
    statSlider.interactable = false;
    statSlider.handleRect = marker.handle();
    // The middle value matches the fill of 0.5 set above, so marker and split agree before any
    // result arrives.
    statSlider.setValueWithoutNotify(50);
    StatisticSlider& statistic = stats.addComponent<StatisticSlider>();
    statistic.leftPercentageText = &leftPct;
    statistic.rightPercentageText = &rightPct;
    // Both sides get the same track image, since there is one track behind the whole bar; a colour
    // written through either field shows on both.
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
    // Hidden last, once every component is attached and wired. The caller passes the returned
    // object to controller(), which stores it as fakeStatistic.
    stats.setActive(false);
    return stats;
}

wyr::Button& nextButton(World& w, GameObject& parent) {
    // ---- next button (hidden until the answer) ----
    wyr::Button& nextButton =
        button(w, parent, "NextButton", "button_next", {0, kNextY}, {520, 170});
    label(w, nextButton.gameObject(), "Label", "NEXT", {-38, 6}, {360, 120}, 72, pal::white)
        .outlineColor = withAlpha(pal::ink, 0.25f);
    nextButton.gameObject().setActive(false);
    return nextButton;
}

// Pass the same y as the statistics bar so the coins appear to come out of it. The top rows must
// exist already, because the coin icon is dereferenced here for the landing target.
void coinShow(World& w, GameObject& parent, float y, const TopRows& top) {
    // ---- coins: the show starts at the statistics bar and lands on the counter's coin ----
    GameObject& coinShow = node(w, parent, "CoinShow", {0, y}, {10, 10});
    MoneyUI& money = coinShow.addComponent<MoneyUI>();
    money.coinUIText = top.moneyText;
    money.target = top.coinIcon->gameObject().handle();
    money.maxCoins = 20;
    money.minAnimDuration = 0.5f;
    money.maxAnimDuration = 0.9f;
    money.easeType = wyr::Ease::InOutQuad;
    // The spread is 320 canvas units converted to world units, unlike the sizes and positions
    // around it, which stay in canvas units.
    money.spread = 320 * wyr::kWorldPerCanvas;
    // Sets up the look of a flying coin. It captures nothing, so it can still be called after this
    // builder has returned.
    money.animatedCoinTemplate = [](GameObject& c) {
        c.size = {84, 84};
        auto& img = c.addComponent<wyr::Image>();
        img.sprite = "coin";
        // Coins fly across the screen, so they must not catch presses meant for the buttons
        // beneath them.
        img.raycastTarget = false;
    };
}

// Makes a full-canvas layer with a caption bubble and returns it, so that the caller can add its
// own hand animation as children; these then fade together with the bubble.
GameObject& tutorialPanel(World& w, GameObject& parent, std::string name, float bubbleY,
                          std::string caption) {
    GameObject& tutorial =
        node(w, parent, std::move(name), {0, 0}, {wyr::kCanvasWidth, wyr::kCanvasHeight});
    wyr::FadeGroup& fade = tutorial.addComponent<wyr::FadeGroup>();
    // The layer is active but fully transparent, so it stays unseen until something raises the
    // alpha.
    fade.alpha = 0;
    fade.blocksRaycasts = false;  // the player answers through it
    GameObject& bubble =
        image(w, tutorial, "Bubble", "", {0, bubbleY}, {760, 96}, pal::white).gameObject();
    // A radius of 48 is half the bubble's height of 96, which gives fully rounded ends. Change
    // both together.
    bubble.getComponent<wyr::Image>()->cornerRadius = 48;
    label(w, bubble, "Text", std::move(caption), {0, 0}, {720, 86}, 50, pal::violet);
    return tutorial;
}

void endLevelPanel(World& w, const content::Cards& cards) {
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
    std::vector<wyr::ObjectHandle> confetti = panelConfetti(w, endPanel);
    skyLabel(w, endPanel, "Header", "LEVEL UP!", {0, 770}, {1000, 160}, 120).color = pal::sun;
    skyLabel(w, endPanel, "Subtitle", "A fun fact for you", {0, 635}, {1000, 100}, 56);
    // Made before the card so that it draws behind it; being larger than the card, it shows around
    // the edges.
    GameObject& flash =
        image(w, endPanel, "UnlockFlash", "unlock_flash", {0, 200}, {1000, 1000}).gameObject();
    flash.setActive(false);
    GameObject& cardRoot = node(w, endPanel, "Card", {0, 200}, {720, 520});
    // The locked and unlocked faces share one place and size, and each text is a child of its
    // face. Switching which face is active therefore swaps picture and text at once; the locked
    // one shows first.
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
    // The 100 here is only caption text. No price is passed to the panel script below, so editing
    // the caption does not change what the card costs.
    wyr::Button& coinButton = panelPill(w, endPanel, "CoinButton", "button_pill_sun", -440,
                                        "UNLOCK 100", "coin", pal::ink);
    wyr::Button& endNext = panelPill(w, endPanel, "EndLevelNextButton", "button_pill_teal", -700,
                                     "CONTINUE", nullptr, pal::white);
    endPanel.setActive(false);

    // The script sits on the root rather than on the panel, so hiding the panel does not
    // deactivate the object that has to open it.
    endLevelPanelScript& endLevel = endRoot.addComponent<endLevelPanelScript>();
    endLevel.unlockedContent = cards.unlocked;
    endLevel.locakedContent = cards.locked;
    endLevel.unlockedContentText = &unlockedText;
    endLevel.locakedContentText = &lockedText;
    endLevel.lockedPanel = locked.handle();
    endLevel.unlockedPanel = unlocked.handle();
    endLevel.rewardedButton = rewarded.gameObject().handle();
    endLevel.coinButton = coinButton.gameObject().handle();
    endLevel.nextButton = endNext.gameObject().handle();
    endLevel.konfeti = confetti;
    endLevel.unlockEffect = flash.handle();
    // Handlers are bound by method name given as text, so renaming one in the class means changing
    // the string here too.
    rewarded.onClick.bind(&endLevel, "unlockCardAdsButton");
    coinButton.onClick.bind(&endLevel, "unlockCardCoinButton");
    endNext.onClick.bind(&endLevel, "nextButtonPressed");
}

// Call this last: every pointer in parts is dereferenced without a check, so all of them must be
// set. Only the wiring common to question scenes is done here; the caller fills in the fields for
// its own way of answering, such as the slider and option texts, on the returned controller.
QuestionManager& controller(World& w, MecType mecType, std::vector<QuestionSO> questions,
                            const ControllerParts& parts) {
    GameObject& managerObj = w.createObject("QuestionManager");
    QuestionManager& qm = managerObj.addComponent<QuestionManager>();
    qm.mecType = mecType;
    // A starting value; the handler added by bindQuestionAdRatio overwrites it when a remote ratio
    // arrives.
    qm.questionPerLevel = 3;
    qm.questions = std::move(questions);
    qm.levelBar = parts.top.levelBar->handle();
    qm.moneyText = parts.top.moneyText;
    qm.wyrText = parts.title;
    qm.fakeStatistic = parts.statistics->handle();
    qm.nextButton = parts.next->gameObject().handle();
    qm.settingsPanel = parts.settings->handle();
    parts.next->onClick.bind(&qm, "NextButton");
    parts.top.settingsButton->onClick.bind(&qm, "OpenSettings");
    return qm;
}

}  // namespace scenes::question
