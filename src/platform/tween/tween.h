#pragma once
// Tween engine. Builder shape:
//   tweenScale(obj, 1.2f, 0.1f).delay(0.1f).ease(Ease::OutQuad).from(0.f).onComplete(fn);
// The builder commits the tween at the end of the full expression (or when converted to a
// TweenHandle). Start values are read when the delay ends, unless from() gave one (applied at
// once). Duration 0 without delay lands at commit. The last step lands exactly on the end value.
// A tween whose target object is gone dies silently, without its completion callback.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/world.h"

namespace wyr {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};
// The one default ease of the whole game.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float evaluateEase(Ease e, float t);

using TweenValue = std::array<float, 4>;

struct TweenSpec {
    ObjectHandle target;  // the tween dies with this object
    int components = 1;   // how many of the 4 floats are used
    std::function<TweenValue()> get;
    std::function<void(const TweenValue&)> set;
    TweenValue end{};
    bool shortestAngles = false;  // rotation: go the short way per axis
    // shake: offsets around the start value instead of a target
    bool shake = false;
    float strength = 0, vibrato = 10, randomness = 90;
    bool fadeOut = true;
};

class TweenEngine;

class TweenHandle {
  public:
    TweenHandle() = default;
    void kill();  // no completion callback
    bool active() const;
    void complete();  // jump to the end and run the callback
  private:
    friend class TweenBuilder;
    TweenHandle(TweenEngine* e, uint64_t id) : engine_(e), id_(id) {}
    TweenEngine* engine_ = nullptr;
    uint64_t id_ = 0;
};

class TweenBuilder {
  public:
    TweenBuilder(TweenEngine& e, uint64_t id) : engine_(&e), id_(id) {}
    TweenBuilder(TweenBuilder&& o) noexcept : engine_(o.engine_), id_(o.id_) {
        o.engine_ = nullptr;
    }
    TweenBuilder(const TweenBuilder&) = delete;
    TweenBuilder& operator=(const TweenBuilder&) = delete;
    TweenBuilder& operator=(TweenBuilder&&) = delete;
    ~TweenBuilder() { commit(); }

    TweenBuilder& delay(float seconds);
    TweenBuilder& ease(Ease e);
    TweenBuilder& from(float v);
    TweenBuilder& from(Vec2 v);
    TweenBuilder& from(Vec3 v);
    TweenBuilder& from(Color c);
    TweenBuilder& onComplete(std::function<void()> fn);
    operator TweenHandle();  // NOLINT: commits and hands out the handle

  private:
    void commit();
    TweenEngine* engine_;
    uint64_t id_;
};

class TweenEngine final : public System {
  public:
    Phase phase() const override { return Phase::Tweens; }
    void step(World& world, double dt) override;

    TweenBuilder add(TweenSpec desc, float duration);
    void killTweensOf(const GameObject& obj);
    size_t activeCount() const;

  private:
    friend class TweenBuilder;
    friend class TweenHandle;
    struct Tween {
        uint64_t id;
        TweenSpec desc;
        float duration;
        float delay = 0;
        Ease ease = kDefaultEase;
        bool hasFrom = false;
        TweenValue fromValue{};
        TweenValue start{};
        std::function<void()> onComplete;
        double elapsed = 0;
        uint64_t createdFrame = 0;
        bool committed = false;
        bool started = false;
        bool dead = false;
        std::vector<TweenValue> shakePoints;
    };
    Tween* find(uint64_t id);
    void begin(Tween& t);
    void apply(Tween& t, float progress);
    void finish(Tween& t);
    void commit(Tween& t);

    World* world_ = nullptr;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Tween>> tweens_;
};

// ---- transform tweens (UI element tweens live in platform/ui/ui_tweens.h) ----
TweenBuilder tweenPosition(GameObject& o, Vec3 world, float duration);
TweenBuilder tweenPositionY(GameObject& o, float worldY, float duration);
TweenBuilder tweenLocalPosition(GameObject& o, Vec3 local, float duration);
TweenBuilder tweenLocalX(GameObject& o, float x, float duration);
TweenBuilder tweenLocalY(GameObject& o, float y, float duration);
TweenBuilder tweenAnchoredPosition(GameObject& o, Vec2 p, float duration);
TweenBuilder tweenAnchorX(GameObject& o, float x, float duration);
TweenBuilder tweenLocalRotation(GameObject& o, Vec3 eulerDegrees, float duration);  // short way
TweenBuilder tweenScale(GameObject& o, float uniform, float duration);
TweenBuilder tweenScale(GameObject& o, Vec3 scale, float duration);
enum class ShakeKind { Position, Rotation, Scale };
TweenBuilder tweenShake(GameObject& o, ShakeKind kind, float duration, float strength,
                        float vibrato = 10, float randomness = 90, bool fadeOut = true);
// A float of anything that lives on `owner`.
TweenBuilder tweenFloat(GameObject& owner, std::function<float()> get,
                        std::function<void(float)> set, float end, float duration);

}  // namespace wyr
