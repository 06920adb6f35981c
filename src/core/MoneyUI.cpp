/*
 * Pays out a coin award: the balance is saved at once while the coins and the label catch up over
 * the next frames. coinsQueue holds the idle coins; PrepareCoins fills it at wake, Animate takes
 * from the front, and each finished flight puts its coin back.
 */
#include "core/MoneyUI.h"

#include <algorithm>
#include <string>

#include "core/SFXManager.h"
#include "core/SaveLoadManager.h"

WYR_METHODS(MoneyUI, WYR_M(PrepareCoins))

void MoneyUI::wake() {
    wyr::GameObject* t = target.get();
    targetPosition = t ? t->position() : gameObject().position();
    PrepareCoins();
}

void MoneyUI::start() {
    setCoins(SaveLoadManager::Instance()->collectedMoney);
}

void MoneyUI::PrepareCoins() {
    // With no template the pool stays empty, and Animate then only plays its sounds.
    if (!animatedCoinTemplate) return;
    for (int i = 0; i < maxCoins; ++i) {
        wyr::GameObject& coin = world().instantiate(animatedCoinTemplate, &gameObject());
        coin.setActive(false);
        coinsQueue.push_back(coin.handle());
    }
}

// 25 gives 5 images and 26 gives 10; whatever lies outside 1 to 75, zero and negatives included,
// gives 20.
int MoneyUI::CoinImagesFor(int amount) {
    if (amount >= 1 && amount <= 25) return 5;
    if (amount >= 26 && amount <= 50) return 10;
    if (amount >= 51 && amount <= 75) return 15;
    return 20;
}

void MoneyUI::AddCoins(wyr::Vec3 collectedCoinPosition, int amount) {
    SFXManager::Instance()->PlaySoundEffect("Money");
    Animate(collectedCoinPosition, CoinImagesFor(amount));
    SaveLoadManager* wallet = SaveLoadManager::Instance();
    wallet->MoneyCollected(amount);
    // Read after MoneyCollected, so this is the new balance: 100 saved plus 20 awarded counts from
    // 100 to 120, about 0.8 s at 25 a second.
    float balance = static_cast<float>(wallet->collectedMoney);
    startSequence(MoneyCounter(balance, balance - static_cast<float>(amount), 25), "MoneyCounter");
}

void MoneyUI::Animate(wyr::Vec3 collectedCoinPosition, int amount) {
    wyr::Random& random = world().random();
    // The flight ends after this call returns, when the counter or the coin may be gone, so the
    // callback holds checked references.
    wyr::Ref<MoneyUI> self(this);
    for (int i = 0; i < amount; ++i) {
        // Coins destroyed by someone else simply leave the pool.
        while (!coinsQueue.empty() && !coinsQueue.front()) coinsQueue.pop_front();
        // A dry pool skips the coin, but its sound still plays.
        if (!coinsQueue.empty()) {
            wyr::ObjectHandle coin = coinsQueue.front();
            coinsQueue.pop_front();
            coin->setActive(true);
            float r = random.range(-spread, spread);
            coin->setPosition(
                {collectedCoinPosition.x + r, collectedCoinPosition.y, collectedCoinPosition.z});
            float duration = random.range(minAnimDuration, maxAnimDuration);
            wyr::tweenPosition(*coin, targetPosition, duration)
                .ease(easeType)
                .onComplete([self, coin] {
                    if (wyr::GameObject* c = coin.get()) c->setActive(false);
                    if (MoneyUI* ui = self.get()) {
                        ui->coinsQueue.push_back(coin);
                        // Counts landed images, not money: an award of 30 adds at most 10 here.
                        ui->setCoins(ui->Coins() + 1);
                    }
                });
        }
        SFXManager::Instance()->PlaySoundEffect("Money_FillUp_01");
    }
}

wyr::Sequence MoneyUI::MoneyCounter(float targetValue, float currentValue, float countSpeed) {
    while (currentValue < targetValue) {
        currentValue += static_cast<float>(world().deltaTime()) * countSpeed;
        // A negative balance (SpentMoney does not guard) must not invert the clamp range.
        currentValue = std::clamp(currentValue, std::min(0.f, targetValue), targetValue);
        coinUIText->text = std::to_string(static_cast<int>(currentValue));
        wyr::NextFrame next;
        co_await next;
    }
}
