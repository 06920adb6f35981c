/*
 * Checks how MoneyUI awards coins, where three figures move at different speeds. AddCoins saves
 * the full amount at once, the label then counts up to it at 25 coins per second, and Coins()
 * rises by one for each coin image that lands. The images come from a limited pool of child
 * objects, so the number flying can be lower than the award calls for. Tests compare these figures
 * at chosen moments by advancing the clock.
 */
#include <gtest/gtest.h>

#include "question_scene.h"

using namespace wyr;
using qtest::QuestionScene;

namespace {

// Coins in flight are recognised as active children without a name; named children of the counter
// are left out. Giving the pooled coins a name would make this count 0.
int flyingCoins(const MoneyUI& ui) {
    int n = 0;
    GameObject& counter = ui.gameObject();
    for (int i = 0; i < counter.childCount(); ++i)
        n += counter.child(i)->activeSelf() && counter.child(i)->name().empty();
    return n;
}

class CoinImagesTest : public QuestionScene,
                       public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CoinImagesTest, AwardPicksTheNumberOfFlyingCoins) {
    auto [amount, images] = GetParam();
    load(4, 1, 40);
    EXPECT_EQ(s.money->Coins(), 40);
    s.money->AddCoins(s.money->gameObject().position(), amount);
    EXPECT_EQ(flyingCoins(*s.money), images);
    EXPECT_EQ(stored("money"), 40 + amount) << "saved before the show";
    if (soundsLive) {
        EXPECT_EQ(soundCount("Money"), 1);
        EXPECT_EQ(soundCount("Money_FillUp_01"), images);
    }
    host.advance(1.1);  // the longest flight
    EXPECT_EQ(flyingCoins(*s.money), 0);
    // Counts landed images, not the amount: an award of 25 flies 5 coins, so this reads 45 while
    // the store holds 65.
    EXPECT_EQ(s.money->Coins(), 40 + images);
    // Every coin has to be back in the queue, or later awards would have fewer to fly.
    EXPECT_EQ(static_cast<int>(s.money->coinsQueue.size()), options.maxCoins);
}

// The pairs sit on both sides of each limit: up to 25 gives 5, up to 50 gives 10, up to 75 gives
// 15, and above that 20. Zero is not in the lowest band but also gives 20.
INSTANTIATE_TEST_SUITE_P(Amounts, CoinImagesTest,
                         ::testing::Values(std::pair{25, 5}, std::pair{26, 10}, std::pair{50, 10},
                                           std::pair{51, 15}, std::pair{75, 15}, std::pair{76, 20},
                                           std::pair{100, 20}, std::pair{0, 20}));

TEST_F(QuestionScene, LabelCountsUpToTheSavedBalance) {
    load(4, 1, 200);
    s.money->AddCoins(s.money->gameObject().position(), 73);
    EXPECT_EQ(stored("money"), 273);
    // After 1 s the label should be near 200 + 25 = 225, and the range allows for frame steps. At
    // 2.85 s it is about 271, still short of 273.
    host.advance(1.0);
    int shown = std::stoi(s.moneyText->text);
    EXPECT_GT(shown, 220);
    EXPECT_LT(shown, 230);
    host.advance(1.85);  // 2.92 s in all at 25 coins per second
    EXPECT_LT(std::stoi(s.moneyText->text), 273);
    host.advance(0.1);
    EXPECT_EQ(s.moneyText->text, "273");
    host.advance(1.0);
    EXPECT_EQ(s.moneyText->text, "273");
}

TEST_F(QuestionScene, ZeroAwardLeavesBalanceAndLabel) {
    load(4, 1, 200);
    s.moneyText->text = "label";
    s.money->AddCoins(s.money->gameObject().position(), 0);
    host.advance(0.5);
    EXPECT_EQ(stored("money"), 200);
    EXPECT_EQ(s.moneyText->text, "label") << "the counter ends at its first step";
}

TEST_F(QuestionScene, SmallPoolFliesWhatItHasButSoundsAndSavesAll) {
    options.maxCoins = 10;
    load(4, 1, 0);
    s.money->AddCoins(s.money->gameObject().position(), 90);
    // An award of 90 calls for 20 images but the pool holds 10. The sound count still follows the
    // 20, and Coins() ends at 10 because only flown coins land.
    EXPECT_EQ(flyingCoins(*s.money), 10);
    if (soundsLive) {
        EXPECT_EQ(soundCount("Money_FillUp_01"), 20);
    }
    EXPECT_EQ(stored("money"), 90);
    // Counting 90 at 25 per second takes 3.6 s, so 4 s covers the whole run.
    host.advance(4.0);
    EXPECT_EQ(s.moneyText->text, "90");
    EXPECT_EQ(s.money->Coins(), 10);
    EXPECT_EQ(host.world().nameErrors(), 0);
}

TEST_F(QuestionScene, CoinsFlyFromTheAwardToTheTarget) {
    load(4);
    Vec3 from{1, 2, 0};
    s.money->AddCoins(from, 10);
    GameObject& counter = s.money->gameObject();
    std::vector<GameObject*> flying;
    for (int i = 0; i < counter.childCount(); ++i)
        if (counter.child(i)->activeSelf() && counter.child(i)->name().empty())
            flying.push_back(counter.child(i));
    ASSERT_EQ(flying.size(), 5u);
    for (GameObject* c : flying) {
        // Start points are scattered sideways by up to spread, while the height stays exactly that
        // of the award.
        EXPECT_NEAR(c->position().x, from.x, s.money->spread + 1e-4);
        EXPECT_FLOAT_EQ(c->position().y, from.y);
    }
    host.advance(0.45);
    for (GameObject* c : flying) EXPECT_TRUE(c->activeSelf()) << "flights take 0.5 to 1 s";
    host.advance(0.6);
    for (GameObject* c : flying) EXPECT_FALSE(c->activeSelf());
}

}  // namespace
