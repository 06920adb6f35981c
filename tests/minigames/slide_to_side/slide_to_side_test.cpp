// The sorting quiz through scene 5 as the game builds it: items, the slider's answers, the effects,
// the countdown, the end sequence and the end panel.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/ui/ui.h"
#include "scenes/SceneList.h"
#include "slide_scene.h"

using namespace slidetest;
using T = QuestionSlideTitleType;

namespace {

// Plays the scene by pushing the slider with the simulated pointer and stepping the clock, then
// reads labels, colours, scales, the log and the coins on the end panel. A test first calls
// load(), which sets the pointers the other helpers use. After that the timing carries the
// meaning: push() stops at the release, while answer() also waits 0.35 s for the slider to return
// to the middle. Waits of 3.6 s reach past the end sequence, which pays out 3.5 s after the game
// ends.
const Color kViolet = Color::hex(0x7B5CFA);

// Compares with a small tolerance because colours are floats that may be blended on the way; alpha
// is left out.
bool sameColor(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
           std::abs(a.b - b.b) < 1e-3f;
}

constexpr std::string_view kStableNames[] = {
    "SlideSlider",          "SlideQuestionText",  "SlideLeftAnswerText",
    "SlideRightAnswerText", "SlideTimer",         "SlideLeftText",
    "SlideCorrectBanner",   "SlideTutorialPanel", "MGSlideToSideManager"};

// Walks the whole subtree, the object itself included. A duplicate then shows as 2, which finding
// an object by name would not reveal.
int countNamed(const GameObject& o, std::string_view name) {
    int n = o.name() == name ? 1 : 0;
    for (int i = 0; i < o.childCount(); ++i) n += countNamed(*o.child(i), name);
    return n;
}

TEST(SlideToSideScene, BuildsFromTheShippedCatalogueWithEveryStableName) {
    TestHost host(3);
    host.world().setScenes(scenes::sceneList());
    host.world().loadSceneNow(5);
    host.advance(1);
    EXPECT_TRUE(host.log().errors().empty()) << host.log().errors().front();
    EXPECT_EQ(host.world().nameErrors(), 0);
    for (std::string_view name : kStableNames) {
        int n = 0;
        // The names may sit under different roots, so the counts are added up before asking for
        // exactly one.
        for (GameObject* root : host.world().roots()) n += countNamed(*root, name);
        EXPECT_EQ(n, 1) << name;
    }
    EXPECT_TRUE(host.find("SlideSlider/Handle"));
    auto* game = host.world().findObjectOfType<MGSlideToSideManager>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->questionToAskList.size(), 25u);
    EXPECT_EQ(host.store().getInt("miniGameEnum"), 0);
    EXPECT_EQ(host.findComponent<Text>("SlideLeftText")->text, "25 left");
    EXPECT_EQ(host.findComponent<Text>("TimerText")->text, "59");
}

// How many items the category offers and how many should be played: the smaller of that number and
// 25.
struct Count {
    int ofCategory;
    int played;
};

class ItemCountTest : public SlideScene, public ::testing::WithParamInterface<Count> {};

TEST_P(ItemCountTest, PlaysAtMostTwentyFiveItemsOfTheCategory) {
    const Count c = GetParam();
    // Other categories' items never show.
    load(items(c.ofCategory, T::FruitOrVegetables) + items(30, T::FastSlow));
    EXPECT_EQ(game->selectedTitle, T::FruitOrVegetables);
    EXPECT_EQ(label("SlideLeftText"), std::to_string(c.played) + " left");
    EXPECT_EQ(static_cast<int>(game->questionToAskList.size()), c.played);
    // A set, so an item shown twice would leave it smaller than the number of answers.
    std::set<std::string> shown;
    for (int i = 0; i < c.played; ++i) {
        shown.insert(label("SlideQuestionText"));
        // Checked before each answer, so the game may end with the last item and not earlier.
        ASSERT_FALSE(game->ended()) << "after " << i << " answers";
        answerCorrectly();
    }
    EXPECT_EQ(static_cast<int>(shown.size()), c.played) << "each item once";
    // label() returns a text starting with "<no" when an object or its text is missing, and this
    // keeps such a text from counting as an item.
    for (const std::string& s : shown) EXPECT_EQ(s.rfind("item ", 0), 0u) << s;
    EXPECT_TRUE(game->ended());
    EXPECT_EQ(label("SlideLeftText"), "0 left");
}

// 12 stays under the limit and is played in full; 40 is cut to 25.
INSTANTIATE_TEST_SUITE_P(Catalogue, ItemCountTest, ::testing::Values(Count{12, 12}, Count{40, 25}));

struct Release {
    const char* name;
    float at;
    const char* logLine;  // nullptr: no answer
};

class ReleaseTest : public SlideScene, public ::testing::WithParamInterface<Release> {};

// The first item is correct on the left.
TEST_P(ReleaseTest, OnlyARestAtAnEndAnswers) {
    const Release& r = GetParam();
    load(items(5, T::FruitOrVegetables, {SideType::Left}));
    const std::string first = label("SlideQuestionText");
    releaseAt(r.at);
    // Longer than the 0.25 s rest and the 0.05 s reset together, so an answered slider is back at
    // 5 while an unanswered one has had time to move if it were going to.
    host.advance(0.5);
    if (r.logLine) {
        EXPECT_TRUE(host.log().contains(r.logLine));
        EXPECT_EQ(label("SlideLeftText"), "4 left");
        EXPECT_NE(label("SlideQuestionText"), first) << "the next item follows at once";
        EXPECT_FLOAT_EQ(slider->value(), 5);
    } else {
        EXPECT_FALSE(host.log().contains("correct answer!!!"));
        EXPECT_FALSE(host.log().contains("wrong answer!!!"));
        EXPECT_EQ(label("SlideLeftText"), "5 left");
        EXPECT_EQ(label("SlideQuestionText"), first);
        EXPECT_FLOAT_EQ(slider->value(), r.at) << "the slider stays where it was let go";
    }
}

// The values 1 and 9 lie just inside the ends and must not count. The last argument names each
// case after its first field, so the names have to be unique.
INSTANTIATE_TEST_SUITE_P(Values, ReleaseTest,
                         ::testing::Values(Release{"AtZero", 0, "correct answer!!!"},
                                           Release{"AtTen", 10, "wrong answer!!!"},
                                           Release{"AtNine", 9, nullptr},
                                           Release{"AtOne", 1, nullptr}),
                         [](const auto& info) { return info.param.name; });

// Holds the handle at the wrong end for a second, drags it to the other end and lets go there. The
// item is correct on the left, so the single correct answer shows that the place of the release
// decides, not the ends visited before.
TEST_F(SlideScene, HoldingAtAnEndWaitsForTheRelease) {
    load(items(5, T::FruitOrVegetables));
    host.press(sliderPoint(5));
    host.move(sliderPoint(10));
    host.advance(1.0);
    EXPECT_TRUE(answers->held());
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_EQ(label("SlideLeftText"), "5 left");
    host.move(sliderPoint(0));
    host.advance(0.5);
    EXPECT_EQ(label("SlideLeftText"), "5 left");
    host.release();
    EXPECT_EQ(label("SlideLeftText"), "4 left") << "taken with the release";
    EXPECT_EQ(host.log().count("correct answer!!!"), 1);
}

TEST_F(SlideScene, SliderSpringsBackAQuarterSecondAfterTheAnswer) {
    load(items(5, T::FruitOrVegetables));
    // Items are correct on the left unless a test says otherwise, so this is a wrong answer.
    push(SideType::Right);
    // The checks fall at 0.20, 0.27 and 0.32 s after the release: before, during and after a reset
    // that runs from 0.25 to 0.30 s.
    host.advance(0.2);
    EXPECT_FLOAT_EQ(slider->value(), 10) << "it rests at the end first";
    host.advance(0.07);  // the reset has begun, 0.05 s long
    EXPECT_GT(slider->value(), 5);
    EXPECT_LT(slider->value(), 10);
    host.advance(0.05);
    EXPECT_FLOAT_EQ(slider->value(), 5);
    EXPECT_EQ(host.log().count("wrong answer!!!"), 1) << "its way back answers nothing";
}

TEST_F(SlideScene, AnswerPopsThePanelTurnsItsPictureAndFlashesTheBackground) {
    // The sides alternate, so the same push to the left is correct for the first item and wrong
    // for the second.
    load(items(6, T::FruitOrVegetables, {SideType::Left, SideType::Right}));
    GameObject* left = host.find("LeftSide");
    GameObject* right = host.find("RightSide");
    GameObject* leftPicture = host.find("LeftSide/Pinwheel");
    GameObject* rightPicture = host.find("RightSide/Pinwheel");
    auto* bg = host.find("Canvas/Background")->getComponent<Image>();
    ASSERT_TRUE(sameColor(bg->color, kViolet));

    // Correct on the left: the left panel grows by 0.1, its picture turns back a quarter.
    push(SideType::Left);
    // 0.25 s is where the pop is at its largest and the flash at full colour; at 0.55 s both are
    // back to normal.
    host.advance(0.25);
    EXPECT_NEAR(left->localScale.x, 1.1f, 1e-3f);
    EXPECT_FLOAT_EQ(right->localScale.x, 1);
    EXPECT_NEAR(leftPicture->localEulerAngles.z, -90, 1e-2f);
    EXPECT_TRUE(sameColor(bg->color, Color::hex(0x7BD389))) << "correct colour";
    host.advance(0.3);
    EXPECT_NEAR(left->localScale.x, 1, 1e-3f);
    EXPECT_TRUE(sameColor(bg->color, kViolet));

    // Wrong on the left: the fail colour, and a further quarter turn (the picture is not turned
    // back).
    push(SideType::Left);
    host.advance(0.25);
    EXPECT_TRUE(sameColor(bg->color, Color::hex(0xE04F56))) << "fail colour";
    host.advance(0.3);
    // fmod keeps the sign, so the angle is lifted by two full turns first: two quarter turns back
    // give -180, plus 720 is 540, which leaves 180. An angle reported as 180 gives the same.
    EXPECT_NEAR(std::fmod(leftPicture->localEulerAngles.z + 720, 360), 180, 1e-2f);

    // The right side turns the other way.
    push(SideType::Left);
    // Lets the left panel's effects finish, so that what is measured next belongs to the push to
    // the right.
    host.advance(0.5);
    push(SideType::Right);
    host.advance(0.25);
    EXPECT_NEAR(right->localScale.x, 1.1f, 1e-3f);
    EXPECT_NEAR(rightPicture->localEulerAngles.z, 90, 1e-2f);
}

TEST_F(SlideScene, InstructionsShowOverTheRunningGame) {
    load(items(5, T::FruitOrVegetables));
    auto* fade = host.findComponent<FadeGroup>("SlideTutorialPanel");
    ASSERT_NE(fade, nullptr);
    // The panel lies over the slider and must let the pointer through, otherwise the answer below
    // could not be given while it is visible.
    EXPECT_FALSE(fade->blocksRaycasts);
    host.advance(0.3);
    EXPECT_FLOAT_EQ(fade->alpha, 1);
    answerCorrectly();  // the game already takes answers
    EXPECT_EQ(label("SlideLeftText"), "4 left");
    host.advance(2.55);  // 3.27 s in: fully shown
    EXPECT_FLOAT_EQ(fade->alpha, 1);
    // The two steps land inside the fade-out and after it, so the panel is seen to fade and not to
    // vanish at once.
    host.advance(0.1);
    EXPECT_GT(fade->alpha, 0);
    EXPECT_LT(fade->alpha, 1);
    host.advance(0.15);  // 3.52 s in
    EXPECT_FLOAT_EQ(fade->alpha, 0);
}

TEST_F(SlideScene, LastAnswerEndsAtOnceAndTheCountdownStops) {
    load(items(3, T::FruitOrVegetables));
    host.advance(1.5);
    answerCorrectly();
    answerWrongly();
    // Taken just before the last answer, to compare with the label after the end.
    const std::string shown = label("SlideTimer");
    EXPECT_EQ(shown, "58");
    answerCorrectly();
    EXPECT_TRUE(host.log().contains("mini game ended!!!"));
    // With the 0.35 s inside answerCorrectly() this is 1.05 s after the end: the slider has
    // finished its 0.5 s shrink and the banner has just appeared.
    host.advance(0.7);
    EXPECT_EQ(label("SlideTimer"), shown) << "the countdown stops where it was";
    EXPECT_NEAR(host.find("SlideSlider")->localScale.x, 0, 1e-3f);

    // One second after the end the banner; 2.5 s later the panel with 20 coins per correct answer.
    EXPECT_EQ(label("SlideCorrectBanner"), "2 Correct");
    // Brings the time since the end to 3.40 s, just before the switch to the panel at 3.5 s; the
    // 0.2 s that follow lead to 3.60 s, just after it.
    host.advance(2.35);
    EXPECT_TRUE(host.find("SlideCorrectBanner"));
    EXPECT_EQ(panel->collectedMoney, 0);
    host.advance(0.2);
    EXPECT_FALSE(host.find("SlideCorrectBanner"));
    EXPECT_FALSE(host.find("SlideSlider"));
    EXPECT_FALSE(host.find("LeftSide"));
    EXPECT_FALSE(host.find("RightSide"));
    // Two of the three answers were correct: 2 x 20 = 40.
    EXPECT_EQ(panel->collectedMoney, 40);
    EXPECT_EQ(label("MiniGameCoinText"), "40");
}

TEST_F(SlideScene, SidePanelsSlideApartAtTheEnd) {
    load(items(1, T::FruitOrVegetables));
    GameObject* left = host.find("LeftSide");
    GameObject* right = host.find("RightSide");
    // Read before the answer, because the panels start moving once the single item is answered.
    const float leftX = left->localPosition.x, rightX = right->localPosition.x;
    answerCorrectly();
    // 3.35 s after the end, so the slide is over but the side panels have not yet been taken away
    // at 3.5 s.
    host.advance(3.0);
    EXPECT_NEAR(left->localPosition.x, leftX - 300, 0.5f);
    EXPECT_NEAR(right->localPosition.x, rightX + 300, 0.5f);
}

TEST_F(SlideScene, CountdownRunningOutEndsTheGame) {
    load(items(10, T::FruitOrVegetables), 2);
    answerCorrectly();
    // 0.35 s for the answer and 1.0 s here make 1.35 of the 2 s; the next second passes the limit
    // with nine items unanswered.
    host.advance(1.0);
    EXPECT_FALSE(game->ended());
    host.advance(1.0);
    EXPECT_TRUE(game->ended());
    EXPECT_EQ(label("SlideTimer"), "0");
    EXPECT_FALSE(host.log().contains("mini game ended!!!")) << "that line is for the last item";
    host.advance(3.6);
    EXPECT_EQ(panel->collectedMoney, 20);
}

TEST_F(SlideScene, ItemWithMiddleCanOnlyBeAnsweredWrongly) {
    // Middle matches neither end of the slider, so both pushes are wrong. The sides are given
    // directly because answerCorrectly() has no right side to push to for such an item.
    load(items(2, T::FruitOrVegetables, {SideType::Middle}));
    answer(SideType::Left);
    answer(SideType::Right);
    EXPECT_EQ(host.log().count("wrong answer!!!"), 2);
    EXPECT_EQ(host.log().count("correct answer!!!"), 0);
    EXPECT_EQ(game->wrongAnswers(), 2);
    host.advance(3.6);
    EXPECT_EQ(panel->collectedMoney, 0);
}

TEST_F(SlideScene, ThreeCorrectAnswersPaySixtyAndWrongOnesNothing) {
    load(items(5, T::FruitOrVegetables));
    answerCorrectly();
    answerWrongly();
    answerCorrectly();
    answerWrongly();
    answerCorrectly();
    // The coins are added to the panel at the end of the sequence, so it has to run out before
    // they are read.
    host.advance(3.6);
    EXPECT_EQ(panel->collectedMoney, 60);
    EXPECT_EQ(label("MiniGameCoinText"), "60");
    // Paid into the wallet when the player leaves through the panel.
    host.advance(4.2);
    ASSERT_TRUE(host.tap("MiniGameNextButton"));
    EXPECT_EQ(host.store().getInt("money"), 60);
}

// A push during the 0.5 s shrink used to count and, on the last item, start the end sequence a
// second time.
TEST_F(SlideScene, AnswersAfterTheEndChangeNothing) {
    load(items(2, T::FruitOrVegetables));
    answerCorrectly();
    // push() and not answerCorrectly(), whose extra 0.35 s would use up most of the 0.5 s shrink
    // in which the late pushes have to fall.
    push(game->correctSide());  // the last item
    ASSERT_TRUE(game->ended());
    host.advance(0.1);
    // Both sides are tried, since a late push that still counted could be logged as either correct
    // or wrong; the sum below covers both.
    for (SideType side : {SideType::Left, SideType::Right}) push(side);
    EXPECT_EQ(host.log().count("correct answer!!!") + host.log().count("wrong answer!!!"), 2);
    EXPECT_EQ(host.log().count("mini game ended!!!"), 1);
    EXPECT_EQ(game->correctAnswers(), 2);
    EXPECT_EQ(game->itemsLeft(), 0);
    host.advance(3.6);
    EXPECT_EQ(panel->collectedMoney, 40);
}

struct Start {
    const char* name;
    bool keySaved;
};

class CategoryTest : public SlideScene, public ::testing::WithParamInterface<Start> {};

TEST_P(CategoryTest, TheSavedKeyDecidesBetweenFruitAndADraw) {
    // Has to be stored before load(), because the choice of category is made while the scene
    // starts.
    if (GetParam().keySaved) host.store().setInt("miniGameEnum", 6);
    std::vector<QuestionSlideToSideSO> all;
    for (int t = 0; t < kQuestionSlideTitleCount; ++t) all = all + items(3, static_cast<T>(t));
    load(all);
    EXPECT_EQ(host.store().getInt("miniGameEnum"), GetParam().keySaved ? 6 : 0)
        << "only created when missing";
    // The category is known in advance only on a first play; with a saved key it is drawn, so just
    // the match between items and category is checked.
    if (!GetParam().keySaved) {
        EXPECT_EQ(game->selectedTitle, T::FruitOrVegetables);
    }
    for (const QuestionSlideToSideSO& q : game->questionToAskList)
        EXPECT_EQ(q.title, game->selectedTitle);
    // Three items per category were supplied, fewer than the limit of 25, so the whole category is
    // taken.
    EXPECT_EQ(game->questionToAskList.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Keys, CategoryTest,
                         ::testing::Values(Start{"FirstPlay", false}, Start{"FromTheMap", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SlideScene, ACategoryDrawCoversAllEight) {
    std::set<QuestionSlideTitleType> drawn;
    // The value is 0, the same as the game writes on a first play; it is the presence of the key
    // that leads to a draw.
    host.store().setInt("miniGameEnum", 0);
    std::vector<QuestionSlideToSideSO> all;
    for (int t = 0; t < kQuestionSlideTitleCount; ++t) all = all + items(1, static_cast<T>(t));
    // One host serves all the runs, so its generator moves on from load to load. Stops as soon as
    // all eight have come up; with even odds, 80 draws miss some category about twice in ten
    // thousand.
    for (int run = 0; run < 80 && drawn.size() < 8; ++run) {
        load(all);
        drawn.insert(game->selectedTitle);
    }
    EXPECT_EQ(drawn.size(), 8u);
}

}  // namespace
