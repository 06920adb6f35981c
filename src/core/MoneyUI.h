#pragma once
// The coin counter: flying coins, coin sounds, the balance saved at once, the label counting up.
//
// Wiring (scene builder): sits on the counter object; coinUIText is its balance label;
// animatedCoinTemplate builds one flying coin (pooled as children of this object, maxCoins of
// them, made when the object wakes); target is the object the coins fly to (its world position is
// taken at wake). Fields are scene configuration, set inside a construction scope.
#include <deque>

#include "platform/engine/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

class MoneyUI : public wyr::Component {
    WYR_CLASS(MoneyUI)
  public:
    // Scene configuration (private in spirit; set by the scene builder).
    wyr::Ref<wyr::Text> coinUIText;
    wyr::World::Template animatedCoinTemplate;
    wyr::ObjectHandle target;
    int maxCoins = 20;
    std::deque<wyr::ObjectHandle> coinsQueue;
    float minAnimDuration = 0.5f, maxAnimDuration = 1.0f;
    wyr::Ease easeType = wyr::kDefaultEase;
    float spread = 1;
    wyr::Vec3 targetPosition;
    int _c = 0;

    int Coins() const { return _c; }
    void setCoins(int v) { _c = v; }

    void PrepareCoins();
    void AddCoins(wyr::Vec3 collectedCoinPosition, int amount);
    void Animate(wyr::Vec3 collectedCoinPosition, int amount);
    wyr::Sequence MoneyCounter(float targetValue, float currentValue, float countSpeed);

    // The number of flying coin images an award of `amount` shows.
    static int CoinImagesFor(int amount);

  protected:
    void wake() override;
    void start() override;
};
