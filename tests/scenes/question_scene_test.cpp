// Scene 1 as the game builds it: the real scene list, the real builder and content, the
// statistics in a throw-away SQLite file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote_db/remote_db.h"
#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"
#include "scenes/SceneList.h"
#include "scenes/TextFit.h"
#include "support/temp_dir.h"

namespace {

namespace rdb = wyr::remote_db;
using wyr::GameObject;

// Drives the game's scenes through a test host with simulated taps, drags and game time, then
// checks three things: the widgets on screen, the saved keys and the error log. The fixture
// configures the statistics database first and registers the scenes after it. Most tests then save
// a level and question before loading scene 1, so that the question they want comes up; the last
// one saves nothing and plays a whole level. The text-fitting test stands apart and uses no scene.
constexpr std::string_view kStableNames[] = {
    "WYRSlider",           "NextButton",         "SettingsButton",      "MoneyText",
    "TitleText",           "LeftOptionText",     "RightOptionText",     "LeftPercentageText",
    "RightPercentageText", "LevelText",          "EndLevelPanel",       "CoinButton",
    "RewardedButton",      "EndLevelNextButton", "SettingsPanel",       "SoundButton",
    "HapticButton",        "MusicButton",        "CloseSettingsButton", "TutorialPanel",
};

// Active or not: the hidden panels carry stable names too.
int countNamed(const GameObject& o, std::string_view name) {
    // The walk goes on below a match, so a duplicate name gives 2 and a missing one 0; a check for
    // exactly 1 catches both.
    int n = o.name() == name ? 1 : 0;
    for (int i = 0; i < o.childCount(); ++i) n += countNamed(*o.child(i), name);
    return n;
}

class QuestionSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rdb::Settings s;
        s.stats = "sqlite:" + (dir_.path / "stats.sqlite").string();
        // A true result counts as failure. A fatal failure in SetUp makes gtest skip the test
        // body, though TearDown still runs.
        ASSERT_FALSE(rdb::configure(s));
        host.world().setScenes(scenes::sceneList());
    }
    void TearDown() override {
        EXPECT_EQ(host.world().nameErrors(), 0);
        // Fixture members are destroyed only after TearDown, so the database shuts down while its
        // directory still exists.
        rdb::shutdown();
    }

    int named(std::string_view name) {
        int n = 0;
        for (GameObject* root : host.world().roots()) n += countNamed(*root, name);
        return n;
    }
    std::string label(std::string_view name) {
        auto* t = host.findComponent<wyr::Text>(name);
        // A missing label yields a text that names it, which makes a failed comparison readable.
        // share() would pass that text to stoi, which throws because it does not start with a
        // number.
        return t ? t->text : std::string("<no label ") + std::string(name) + ">";
    }
    // The shown share: "73%" -> 73.
    int share(std::string_view name) { return std::stoi(label(name)); }

    // Declared before the host, so it is created first and destroyed last: the directory outlives
    // the world.
    testsupport::TempDir dir_{"wyr_scene1"};
    wyr::TestHost host;
};

TEST_F(QuestionSceneTest, BuildsWithEveryStableNameAndNoErrors) {
    ASSERT_EQ(host.world().sceneCount(), 8);  // 0-6 and the bonus round, 7
    host.store().setInt("level", 1);
    host.store().setInt("question", 2);  // the first slider question
    host.world().loadSceneNow(1);
    host.advance(1.5);
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
    for (std::string_view name : kStableNames) EXPECT_EQ(named(name), 1) << name;

    // Question 2 of the shipped catalogue, in the question-shown state.
    EXPECT_EQ(label("TitleText"), "Would you rather \n<size=90><b>live</b></size> ...?");
    EXPECT_EQ(label("LeftOptionText"), "by the sea");
    EXPECT_EQ(label("RightOptionText"), "in the mountains");
    EXPECT_EQ(label("LevelText"), "LEVEL\n1");
    EXPECT_EQ(label("MoneyText"), "0");
    EXPECT_NE(host.find("WYRSlider"), nullptr);
    // The loop above counted these four once each, so null here means hidden, not absent.
    EXPECT_EQ(host.find("NextButton"), nullptr);
    EXPECT_EQ(host.find("EndLevelPanel"), nullptr);
    EXPECT_EQ(host.find("SettingsPanel"), nullptr);
    EXPECT_EQ(host.find("LeftPercentageText"), nullptr);
}

TEST_F(QuestionSceneTest, SettingsSwitchesSaveAndThePanelCloses) {
    host.store().setInt("level", 1);
    host.store().setInt("question", 2);
    host.world().loadSceneNow(1);
    host.advance(0.5);
    ASSERT_TRUE(host.tap("SettingsButton"));
    host.advance(0.4);
    ASSERT_NE(host.find("SettingsPanel"), nullptr);
    ASSERT_TRUE(host.tap("SoundButton"));
    ASSERT_TRUE(host.tap("MusicButton"));
    EXPECT_EQ(host.store().getString("sound"), "sound closed");
    EXPECT_EQ(host.store().getString("music"), "music closed");
    // Haptic was not tapped and must still read opened: a switch changes its own key alone.
    EXPECT_EQ(host.store().getString("haptic"), "haptic opened");
    EXPECT_NE(host.find("SoundButton/Off"), nullptr);
    EXPECT_EQ(host.find("SoundButton/On"), nullptr);
    ASSERT_TRUE(host.tap("CloseSettingsButton"));
    host.advance(0.4);
    EXPECT_EQ(host.find("SettingsPanel"), nullptr);
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
}

TEST_F(QuestionSceneTest, TutorialAtLevelFourQuestionElevenUntilTheSliderIsPressed) {
    host.store().setInt("level", 4);
    // Three questions make a level, so level 4 holds questions 10 to 12 and this is its second.
    host.store().setInt("question", 11);
    host.world().loadSceneNow(1);
    host.advance(0.5);
    auto* fade = host.findComponent<wyr::FadeGroup>("TutorialPanel");
    auto* settings = host.findComponent<wyr::Button>("SettingsButton");
    ASSERT_TRUE(fade && settings);
    EXPECT_FALSE(settings->interactable);
    host.advance(1);
    EXPECT_FLOAT_EQ(fade->alpha, 1);
    // The player answers through the tutorial; the first press sends it away.
    host.press(host.centerOf("WYRSlider/Handle"));
    host.release();
    host.advance(0.5);
    EXPECT_FLOAT_EQ(fade->alpha, 0);
    EXPECT_TRUE(settings->interactable);
    // A press and release without a drag dismisses the tutorial but is no answer, so the question
    // number stays.
    EXPECT_EQ(host.store().getInt("question"), 11);
}

// The expected sizes follow one rule: 56 at most, otherwise the width divided by 0.68 times the
// length of the longest word.
TEST(TextFit, LongestWordDecidesTheSize) {
    TextFit fit;  // not attached: only the arithmetic
    const float width = 370;
    // "mountains" has 9 characters: 9 * 0.68 * 56 is about 343, under 370, so nothing shrinks.
    EXPECT_FLOAT_EQ(fit.fittedSize("in the mountains", width), 56);  // fits at full size
    // 13 characters would need about 495 at size 56, so the size drops to about 41.9.
    EXPECT_FLOAT_EQ(fit.fittedSize("skateboarding", width), width / (13 * 0.68f));
    // The hyphenated word counts as one: 5 + 1 + 13 = 19 characters, which gives about 28.6.
    EXPECT_FLOAT_EQ(fit.fittedSize("your great-grandchildren", width),
                    width / (19 * 0.68f));                                // no break at "-"
    EXPECT_FLOAT_EQ(fit.fittedSize("a caf\xc3\xa9 au lait", width), 56);  // characters, not bytes
}

// Level 1 of the shipped catalogue mixes the two mechanics: a drag-and-drop question, a slider
// question, a drag-and-drop question; the scenes follow the questions and the level ends.
TEST_F(QuestionSceneTest, ThreeAnswersFromAFreshStoreEndTheLevel) {
    host.world().loadSceneNow(1);
    host.advance(0.5);
    int earned = 0;
    // The test loads scene 1, yet the first entry is 2: a drag-and-drop question is handed over to
    // the other scene before the first check.
    const std::vector<int> scenes{2, 1, 2};
    for (int answer = 1; answer <= 3; ++answer) {
        SCOPED_TRACE("answer " + std::to_string(answer));
        ASSERT_EQ(host.world().activeSceneIndex(), scenes[static_cast<size_t>(answer - 1)]);
        // The widget on screen tells which mechanic is active. Both branches answer to the right,
        // which the money check below relies on.
        if (host.find("WYRSlider/Handle")) {
            host.drag(host.centerOf("WYRSlider/Handle"), {480, host.centerOf("WYRSlider").y}, 0.3);
        } else {
            ASSERT_NE(host.find("DragFigure"), nullptr);
            host.drag(host.centerOf("DragFigure"), host.centerOf("RightDropZone"), 0.3);
        }
        host.advance(5);  // answer, shares counting, coins landing, label counting
        ASSERT_NE(host.find("RightPercentageText"), nullptr);
        EXPECT_EQ(share("LeftPercentageText") + share("RightPercentageText"), 100);
        // An answer pays the share of the chosen side, one coin a percent: shares of 27% and 73%
        // would add 73. The total is summed from the labels, so no statistics are hard-coded.
        earned += share("RightPercentageText");
        EXPECT_EQ(host.store().getInt("money"), earned);
        EXPECT_EQ(label("MoneyText"), std::to_string(earned));
        ASSERT_TRUE(host.tap("NextButton"));
        host.advance(0.5);
    }
    EXPECT_NE(host.find("EndLevelPanel"), nullptr);
    EXPECT_EQ(host.store().getInt("level"), 2);
    // Level 2 starts at question 4, after the three of level 1.
    EXPECT_EQ(host.store().getInt("question"), 4);
    EXPECT_EQ(host.store().getInt("money"), earned);
    EXPECT_EQ(label("LevelText"), "LEVEL\n1");  // the caption of the level just finished
    host.advance(4.5);                          // the panel's buttons pop in
    EXPECT_NE(host.find("CoinButton"), nullptr);
    EXPECT_NE(host.find("EndLevelNextButton"), nullptr);
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
}

}  // namespace
