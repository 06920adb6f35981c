/*
 * Builds a playable question scene in code and lets tests drive it with a simulated finger and
 * clock. A test may first change the fixture's options, then calls load, which fills the store,
 * registers the scene builders and loads scene 1; from then on the members of s point at what
 * buildScene1 wired. Tests press, move and release through the host, advance time, and read the
 * outcome from the store, the components, the analytics record and the sound log. The options are
 * read while a scene is built, so a later change has no effect until the next build.
 */
#pragma once
// A small scene-1-like question scene (slider mechanic) and a bare scene 2, built from the
// components under test, with a recording analytics service and a recording sound template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MoneyUI.h"
#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"
#include "online/VeskoManager.h"
#include "platform/services/analytics.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "questions/HareLikeEffect.h"
#include "questions/LevelBar.h"
#include "questions/QuestionManager.h"
#include "questions/StatisticSlider.h"
#include "questions/WYRSlider.h"
#include "questions/endLevelPanelScript.h"
#include "ui/UIEffects.h"

namespace qtest {

using namespace wyr;

struct Progression {
    services::ProgressionStatus status;
    std::string first, second;
};

// Keeps progression events in arrival order. Initialization and advert events are dropped, so a
// test cannot tell from here whether they happened.
class RecordingAnalytics : public services::GameAnalytics {
  public:
    std::vector<Progression> events;
    void initialize() override {}
    void progressionEvent(services::ProgressionStatus s, std::string_view a,
                          std::string_view b) override {
        // The views may refer to text that lives just for this call, so both are copied into
        // strings before the event is stored.
        events.push_back({s, std::string(a), std::string(b)});
    }
    void adEvent(services::AdAction, services::AdType, std::string_view,
                 std::string_view) override {}
    // Adds up the comparisons, since true counts as 1. The names are ignored: two Complete events
    // for different questions give 2.
    int count(services::ProgressionStatus s) const {
        int n = 0;
        for (auto& e : events) n += e.status == s;
        return n;
    }
};

// Numbers run from 1 while indexes run from 0, so question k sits at index k - 1. A size of 0 or
// less gives an empty vector.
inline std::vector<QuestionSO> catalogue(int size) {
    std::vector<QuestionSO> qs;
    for (int k = 1; k <= size; ++k) {
        QuestionSO q;
        q.questionNo = k;
        q.questionSprite = "question" + std::to_string(k);
        q.keyword = "keyword " + std::to_string(k);
        q.leftOption = "left " + std::to_string(k);
        q.rightOption = "right " + std::to_string(k);
        qs.push_back(q);
    }
    return qs;
}

// Handles into the current question scene, refreshed each time scene 1 is built.
struct Scene1 {
    Ref<QuestionManager> qm;
    Ref<WYRSlider> answer;
    Ref<Slider> slider;
    Ref<HareLikeEffect> hares;
    Ref<StatisticSlider> stats;
    Ref<MoneyUI> money;
    Ref<LevelBar> bar;
    Ref<endLevelPanelScript> panel;
    Ref<VeskoManager> store;
    Ref<Text> moneyText, title, leftText, rightText, leftPercent, rightPercent, caption;
    Ref<Image> picture, progress, fill, leftCard, rightCard, leftResult, rightResult;
    ObjectHandle genericGuy, statistics, next, settings, tutorial, marker, leftHare, rightHare;
    ObjectHandle panelBody, locked, unlocked, rewardedButton, coinButton, panelNext, konfeti, flash;
    Ref<Canvas> panelCanvas;
};

struct Options {
    // Nine questions make three groups of three, so the questions after which the level rises (3,
    // 6 and 9) are within the default catalogue.
    std::vector<QuestionSO> questions = catalogue(9);
    int maxCoins = 20;
    std::vector<std::string> cards{"Card 0", "Card 1", "Card 2", "Card 3", "Card 4"};
};

// Slider track: 1000 units wide at y = -600, value 0..10.
inline Vec2 sliderPoint(float v) {
    // Value 5 lands at x = 0, while 0 gives -500 and 10 gives 500. The 100 is the track width over
    // the value range, 1000 / 10, so it has to change together with the size, position and range
    // given to the answer slider in buildScene1.
    return {100 * v - 500, -600};
}

class QuestionScene : public ::testing::Test {
  protected:
    // Declared before host and therefore destroyed after it, so the pointer registered in SetUp
    // stays valid while the host is torn down.
    RecordingAnalytics analytics;
    TestHost host;
    Options options;
    Scene1 s;
    // The scene's sound template writes to this same vector. Empty it with clear; assigning a new
    // vector would leave the current template writing to the old one.
    std::shared_ptr<std::vector<std::string>> sounds = std::make_shared<std::vector<std::string>>();
    bool soundsLive = false;  // the sound manager makes one object per playback
    int scene2Builds = 0;

    void SetUp() override { host.world().setService<services::GameAnalytics>(&analytics); }

    // Presets the store and loads scene 1; the starts run in the first frame.
    void load(int question = 1, int level = 1, int money = 0) {
        // The values go in before the scene exists, so the components find them when they start.
        // For example, load(4, 1, 200) begins on question 4 at level 1 with 200 coins.
        host.store().setInt("level", level);
        host.store().setInt("question", question);
        host.store().setInt("money", money);
        loadScenes();
    }

    // Loads scene 1 over whatever the store holds.
    void loadScenes() {
        World& w = host.world();
        // The position in this list is the scene number: 1 and 2 have builders, while 0 and 3
        // build nothing. The builders capture this, so a later load of scene 1 refreshes the same
        // s.
        w.setScenes({[](World&) {}, [this](World& world) { buildScene1(world); },
                     [this](World& world) { buildScene2(world); }, [](World&) {}});
        w.loadSceneNow(1);
        host.frame();
        // One probe tells whether the sound manager already plays through its template.
        sounds->clear();
        // The name is one that buildScene1 registers, so a new log entry shows that the template
        // ran. Clearing first discards sounds from the start, and clearing afterwards discards the
        // probe itself. While soundsLive is false, a count of 0 does not show that no sound was
        // requested.
        SFXManager::Instance()->PlaySoundEffect("Click_Close");
        soundsLive = !sounds->empty();
        sounds->clear();
    }

    // Compares whole object names as the template logged them, so "Money" does not count
    // "Money_FillUp_01".
    int soundCount(const std::string& name) const {
        int n = 0;
        for (auto& x : *sounds) n += x == name;
        return n;
    }

    // Press at the resting point, move to v and let go; returns the value at the release.
    float releaseAt(float v) {
        // The slider rests at 5, so the press lands on the current value. The stop halfway turns
        // the move into a drag in steps: for v = 1 the finger goes to 5, 3 and 1.
        host.press(sliderPoint(5));
        host.move(sliderPoint((5 + v) / 2));
        host.move(sliderPoint(v));
        // The canvas transform is float maths; place the finger's last sub-unit move exactly.
        if (s.slider->value() != v) s.slider->setValue(v);
        // Read before the release, because letting go sets off ResetSlider and the value may then
        // move on to an end or back to 5.
        float at = s.slider->value();
        host.release();
        return at;
    }

    // Starts the display the way the statistics store does: on the store's object.
    void showStatistic(SideType side) {
        // The display's own object is built inactive, so tests that call this activate
        // s.statistics first.
        s.store->startSequence(s.stats->ShowStatistic(side), "ShowStatistic");
    }

    int stored(const char* key) { return host.store().getInt(key); }

  private:
    // Parts whose size matters pass their own, such as the answer slider, whose width decides how
    // far the finger travels per unit of value.
    GameObject& box(World& w, GameObject* parent, const char* name, Vec2 pos = {},
                    Vec2 size = {200, 100}) {
        GameObject& o = w.createObject(name, parent);
        o.setAnchoredPosition(pos);
        o.size = size;
        return o;
    }
    Text& label(World& w, GameObject* parent, const char* name, Vec2 pos = {}) {
        return box(w, parent, name, pos).addComponent<Text>();
    }

    void buildScene1(World& w) {
        // Emptied first, so that a field this build does not set comes out empty instead of still
        // referring to the previous scene.
        s = {};
        GameObject& canvas = createCanvas(w, "Canvas", 0);
        GameObject& managers = w.createObject("Managers");
        managers.addComponent<SaveLoadManager>();
        auto& store = managers.addComponent<VeskoManager>();
        // With the fake source the display uses its own leftPercentage. A test that wants the
        // store's share has to switch this after loading, since a rebuild sets it back.
        store.statisticSource = StatisticType::fake;
        s.store = &store;
        auto& sfx = w.createObject("SFX").addComponent<SFXManager>();
        for (const char* n : {"Choice", "Level_FillUp", "Money", "Money_FillUp_01", "Level_Up",
                              "Click_Open", "Click_Close", "Settings_Open"}) {
            SFXList e;
            e.soundName = n;
            sfx.sounds.push_back(e);
        }
        // Captured by value below, so the log lives as long as the template does, whatever happens
        // to the fixture's own pointer.
        auto log = sounds;
        sfx.AS_Template = [log](GameObject& o) {
            log->push_back(o.name());
            o.addComponent<AudioSource>();
            o.addComponent<AudioSourceScript>();
        };

        // level bar
        GameObject& barObj = box(w, &canvas, "LevelBar", {0, 1000});
        auto& pulse = barObj.addComponent<ScaleUpDownUIEffect>();
        pulse.playEffectAtStart = false;
        auto& bar = barObj.addComponent<LevelBar>();
        s.caption = bar.levelText = &label(w, &barObj, "LevelText");
        auto& prog = box(w, &barObj, "Progress").addComponent<Image>();
        prog.fillMethod = FillMethod::Horizontal;
        s.progress = bar.progressImage = &prog;
        s.bar = &bar;

        // coin counter with its pool
        GameObject& counter = box(w, &canvas, "Money", {400, 1100});
        GameObject& coinTarget = box(w, &canvas, "CoinTarget", {-400, 1100});
        auto& money = counter.addComponent<MoneyUI>();
        s.moneyText = money.coinUIText = &label(w, &counter, "MoneyText");
        money.animatedCoinTemplate = [](GameObject& o) { o.addComponent<Image>().sprite = "coin"; };
        money.target = coinTarget.handle();
        money.maxCoins = options.maxCoins;
        s.money = &money;

        // question
        auto& qm = w.createObject("QuestionManager").addComponent<QuestionManager>();
        qm.mecType = MecType::Slider;
        qm.questions = options.questions;
        qm.levelBar = barObj.handle();
        qm.moneyText = s.moneyText;
        s.title = qm.wyrText = &label(w, &canvas, "Title", {0, 800});
        s.picture = qm.questionSprite = &box(w, &canvas, "Picture", {0, 300}).addComponent<Image>();
        GameObject& guy = box(w, &canvas, "GenericGuy", {0, 300});
        s.genericGuy = qm.genericGuy = guy.handle();

        GameObject& leftCard = box(w, &canvas, "LeftCard", {-300, -200});
        s.leftCard = &leftCard.addComponent<Image>();
        s.leftText = qm.leftOptionText = &label(w, &leftCard, "LeftText");
        GameObject& rightCard = box(w, &canvas, "RightCard", {300, -200});
        s.rightCard = &rightCard.addComponent<Image>();
        s.rightText = qm.rightOptionText = &label(w, &rightCard, "RightText");
        auto& leftResult = box(w, &canvas, "LeftResult", {-300, -350}).addComponent<Image>();
        auto& rightResult = box(w, &canvas, "RightResult", {300, -350}).addComponent<Image>();
        // Both result images start fully transparent. After an answer the chosen side reaches
        // alpha 1 and the other stays at 0, which lets tests tell the sides apart.
        leftResult.color.a = rightResult.color.a = 0;
        s.leftResult = &leftResult;
        s.rightResult = &rightResult;

        // answer slider
        GameObject& sliderObj = box(w, &canvas, "AnswerSlider", {0, -600}, {1000, 100});
        sliderObj.addComponent<Image>();
        auto& slider = sliderObj.addComponent<Slider>();
        slider.minValue = 0;
        slider.maxValue = 10;
        // Puts the handle in the middle without notifying, and before the listeners are added, so
        // that building the scene does not look like a move by the player. The range is set first
        // so that 5 lies within it.
        slider.setValueWithoutNotify(5);
        auto& answer = sliderObj.addComponent<WYRSlider>();
        answer.questionImage = s.picture;
        answer.leftOption = leftCard.handle();
        answer.rightOption = rightCard.handle();
        answer.leftOptionText = s.leftText;
        answer.rightOptionText = s.rightText;
        answer.leftOptionResult = leftResult.gameObject().handle();
        answer.rightOptionResult = rightResult.gameObject().handle();
        s.slider = &slider;
        s.answer = &answer;
        qm.wyrSlider = sliderObj.handle();

        GameObject& haresObj = w.createObject("Hares", &canvas);
        auto& hares = haresObj.addComponent<HareLikeEffect>();
        GameObject& lh = box(w, &haresObj, "LeftHare", {-1500, -900});
        GameObject& rh = box(w, &haresObj, "RightHare", {1500, -900});
        hares.leftHare = s.leftHare = lh.handle();
        hares.rightHare = s.rightHare = rh.handle();
        s.hares = &hares;

        // The listeners below copy these handles. Capturing the locals by reference would leave
        // them dangling, because the listeners outlive this function.
        Ref<WYRSlider> a(&answer);
        Ref<HareLikeEffect> h(&hares);
        slider.onValueChanged.add([a](float) { a->ValueChanged(); }, "WYRSlider.ValueChanged");
        slider.onValueChanged.add([h](float) { h->ValueChanged(); }, "HareLikeEffect.ValueChanged");
        // Press and release work as a pair: slideState is true in between, and while it is true
        // even a slider at 0 or 10 commits nothing. Without the release listener the answer would
        // stay held.
        slider.onPress.add([a] { a->SlideStateControl(true); }, "WYRSlider.SlideStateControl");
        slider.onRelease.add([a] { a->SlideStateControl(false); }, "WYRSlider.SlideStateControl");
        // The method is given as a string, which the compiler cannot check; several tests
        // therefore expect nameErrors() to be 0.
        slider.onRelease.bind(&answer, "ResetSlider");

        // statistics display
        GameObject& statsObj = box(w, &canvas, "Statistics", {0, -500}, {800, 100});
        auto& own = statsObj.addComponent<Slider>();
        own.minValue = 0;
        own.maxValue = 100;
        // Counting starts from 50, and the fill of 0.5 below matches it, so the display opens on
        // an even split.
        own.setValueWithoutNotify(50);
        auto& stats = statsObj.addComponent<StatisticSlider>();
        auto& fill = box(w, &statsObj, "Fill", {}, {800, 100}).addComponent<Image>();
        fill.fillMethod = FillMethod::Horizontal;
        fill.fillAmount = 0.5f;
        stats.BGFillBar = s.fill = &fill;
        GameObject& marker = box(w, &statsObj, "Marker", {0, -184});
        // A depth other than 0 lets a test see that moving the marker in x and y keeps its z.
        marker.localPosition.z = 3;
        stats.maskImage = s.marker = marker.handle();
        s.leftPercent = stats.leftPercentageText = &label(w, &statsObj, "LeftPercent", {-150, 0});
        s.rightPercent = stats.rightPercentageText = &label(w, &statsObj, "RightPercent", {150, 0});
        auto& texts = statsObj.addComponent<ststisticTextsScript>();
        // This is the same image that StatisticSlider fills, so the percentage labels move along
        // with the split.
        texts.fillBar = &fill;
        texts.leftText = s.leftPercent.object()->handle();
        texts.rightText = s.rightPercent.object()->handle();
        s.stats = &stats;
        // Hidden once it is wired. A committed answer shows it, so tests read its active state as
        // a sign of the commit.
        statsObj.setActive(false);
        s.statistics = qm.fakeStatistic = statsObj.handle();

        GameObject& next = box(w, &canvas, "Next", {0, -1000});
        next.addComponent<Image>();
        next.addComponent<Button>().onClick.bind(&qm, "NextButton");
        next.setActive(false);
        s.next = qm.nextButton = next.handle();

        GameObject& settings = box(w, &canvas, "Settings", {0, 0});
        settings.setActive(false);
        s.settings = qm.settingsPanel = settings.handle();
        GameObject& tutorial = box(w, &canvas, "Tutorial", {0, 0});
        tutorial.addComponent<FadeGroup>().alpha = 0;
        s.tutorial = qm.tutorialPanel = tutorial.handle();
        s.qm = &qm;

        // level-end panel on a canvas of its own
        GameObject& panelCanvas = createCanvas(w, "PanelCanvas", 1);
        s.panelCanvas = panelCanvas.getComponent<Canvas>();
        GameObject& panelObj = w.createObject("EndLevelPanel", &panelCanvas);
        // The script sits on the parent and the visible body is a child, so hiding the body does
        // not deactivate the object that carries the script.
        auto& panel = panelObj.addComponent<endLevelPanelScript>();
        GameObject& body = box(w, &panelObj, "PanelBody", {}, {1125, 2436});
        body.setActive(false);
        s.panelBody = body.handle();
        GameObject& locked = box(w, &body, "Locked", {0, 300});
        GameObject& unlocked = box(w, &body, "Unlocked", {0, 300});
        unlocked.setActive(false);
        panel.locakedContentText = &label(w, &locked, "LockedText");
        panel.unlockedContentText = &label(w, &unlocked, "UnlockedText");
        panel.lockedPanel = s.locked = locked.handle();
        panel.unlockedPanel = s.unlocked = unlocked.handle();
        // Returns the handle of a hidden button, so that one expression can fill both the panel's
        // field and the one in s. The click handler is looked up on the panel by its method name.
        auto button = [&](const char* name, Vec2 pos, const char* method) {
            GameObject& b = box(w, &body, name, pos);
            b.addComponent<Image>();
            b.addComponent<Button>().onClick.bind(&panel, method);
            b.setActive(false);
            return b.handle();
        };
        panel.rewardedButton = s.rewardedButton =
            button("Rewarded", {-300, -300}, "unlockCardAdsButton");
        panel.coinButton = s.coinButton = button("CoinUnlock", {300, -300}, "unlockCardCoinButton");
        panel.nextButton = s.panelNext = button("PanelNext", {0, -700}, "nextButtonPressed");
        GameObject& konfeti = box(w, &body, "Konfeti", {});
        panel.konfeti = {konfeti.handle()};
        s.konfeti = konfeti.handle();
        GameObject& flash = box(w, &body, "Flash", {});
        flash.setActive(false);
        panel.unlockEffect = s.flash = flash.handle();
        for (auto& c : options.cards) {
            // Both lists grow together, so an index means the same card in each: index 2 is "Card
            // 2" here and "Locked Card 2" below.
            panel.unlockedContent.push_back(c);
            panel.locakedContent.push_back("Locked " + c);
        }
        s.panel = &panel;
    }

    // Scene 2: just what the controller of the drag-and-drop scene touches.
    void buildScene2(World& w) {
        // This builder does not touch s, whose fields still describe scene 1 afterwards; objects
        // of scene 2 have to be found through the world.
        ++scene2Builds;
        GameObject& canvas = createCanvas(w, "Canvas", 0);
        w.createObject("Managers").addComponent<SaveLoadManager>();
        auto& qm = w.createObject("QuestionManager").addComponent<QuestionManager>();
        // Wires the drag field and the tutorial animation where scene 1 wires the slider, the
        // statistics display and the next button, which stay unset here.
        qm.mecType = MecType::DragDrop;
        qm.questions = options.questions;
        qm.moneyText = &label(w, &canvas, "MoneyText");
        qm.wyrText = &label(w, &canvas, "Title");
        qm.leftOptionText = &label(w, &box(w, &canvas, "LeftCloud", {-300, 0}), "LeftText");
        qm.rightOptionText = &label(w, &box(w, &canvas, "RightCloud", {300, 0}), "RightText");
        qm.dragDropField = box(w, &canvas, "DragField", {0, -400}).handle();
        GameObject& anim = box(w, &canvas, "TutorialAnim", {});
        anim.addComponent<FadeGroup>().alpha = 0;
        qm.tutorialPanelAnim = anim.handle();
    }
};

}  // namespace qtest
