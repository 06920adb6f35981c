/*
 * Animates values of up to four floats on game objects over time. A tween is added to the engine's
 * list, set up through a builder, and starts counting once committed; the engine's step then moves
 * it each frame until it finishes. Handles and builders hold an id and look the tween up on each
 * use, so they can outlast it. Ending a tween only marks it dead, and step() removes dead ones
 * after its loop, which lets callbacks add, kill or complete tweens while the list is being
 * walked. A tween whose target object is gone dies without calling its setter or completion.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace wyr {

float evaluateEase(Ease e, float t) {
    // Only the input is held to 0..1. The Back and Elastic curves leave that range on purpose:
    // InBack at 0.5 gives about -0.088, so setters must cope with values past either end.
    t = std::clamp(t, 0.f, 1.f);
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            // Four parabolas joined at height 1. At t = 1/2.75 the first gives 1, and the second
            // gives 0.25 + 0.75 = 1, so the curve has no jump; the later offsets work the same
            // way.
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
        case Ease::OutElastic: {
            // The ends are returned as they are because the formula misses the last one: at t = 1
            // it gives about 1.0005.
            if (t == 0 || t == 1) return t;
            constexpr float c4 = (2 * kPi) / 3;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

// ---------------- handle and builder ----------------

void TweenHandle::kill() {
    if (!engine_) return;
    // The value stays where it is and the completion callback is not called.
    if (auto* t = engine_->find(id_)) t->dead = true;
}

bool TweenHandle::active() const {
    return engine_ && engine_->find(id_) != nullptr;
}

// Jumps to the final value and runs the completion callback at once, within this call.
void TweenHandle::complete() {
    if (!engine_) return;
    if (auto* t = engine_->find(id_)) {
        if (!t->desc.target.get()) {
            t->dead = true;
            return;
        }
        // A tween still in its delay has no start value yet. finish() writes the start back for a
        // shake, and begin() also adjusts the end of an angle tween, so it has to come first.
        if (!t->started) engine_->begin(*t);
        engine_->finish(*t);
    }
}

// A tween that has already died leaves the setter without effect, and the chain of calls goes on.
#define WYR_TWEEN_OR_RETURN       \
    auto* t = engine_->find(id_); \
    if (!t) return *this;

TweenBuilder& TweenBuilder::delay(float s) {
    WYR_TWEEN_OR_RETURN
    t->delay = std::max(0.f, s);
    return *this;
}
TweenBuilder& TweenBuilder::ease(Ease e) {
    WYR_TWEEN_OR_RETURN
    t->ease = e;
    return *this;
}
// Color serves here as a plain carrier of four floats; the unused ones are zero.
TweenBuilder& TweenBuilder::from(float v) {
    return from(Color{v, 0, 0, 0});
}
TweenBuilder& TweenBuilder::from(Vec2 v) {
    return from(Color{v.x, v.y, 0, 0});
}
TweenBuilder& TweenBuilder::from(Vec3 v) {
    return from(Color{v.x, v.y, v.z, 0});
}
TweenBuilder& TweenBuilder::from(Color c) {
    WYR_TWEEN_OR_RETURN
    t->hasFrom = true;
    // Only stored here; commit() is what writes it to the object.
    t->fromValue = {c.r, c.g, c.b, c.a};
    return *this;
}
TweenBuilder& TweenBuilder::onComplete(std::function<void()> fn) {
    WYR_TWEEN_OR_RETURN
    t->onComplete = std::move(fn);
    return *this;
}
#undef WYR_TWEEN_OR_RETURN

TweenBuilder::operator TweenHandle() {
    // commit() clears `engine_`, so the pointer for the handle is taken before it.
    TweenEngine* e = engine_;
    commit();
    return TweenHandle(e, id_);
}

void TweenBuilder::commit() {
    if (!engine_) return;
    TweenEngine* e = engine_;
    // Cleared first, so that a second commit of the same builder does nothing.
    engine_ = nullptr;
    if (auto* t = e->find(id_)) e->commit(*t);
}

// ---------------- engine ----------------

TweenBuilder TweenEngine::add(TweenSpec desc, float duration) {
    auto t = std::make_unique<Tween>();
    t->id = nextId_++;
    t->desc = std::move(desc);
    t->duration = std::max(0.f, duration);
    if (GameObject* o = t->desc.target.get()) {
        world_ = &o->world();
        t->createdFrame = world_->frameCount();
    }
    uint64_t id = t->id;
    // The list holds pointers, so a tween stays at its address when the list grows. step() relies
    // on this: it keeps a reference while a callback may add more.
    tweens_.push_back(std::move(t));
    return TweenBuilder(*this, id);
}

TweenEngine::Tween* TweenEngine::find(uint64_t id) {
    // Recent tweens are at the back.
    for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it)
        if ((*it)->id == id) return (*it)->dead ? nullptr : it->get();
    return nullptr;
}

void TweenEngine::commit(Tween& t) {
    t.committed = true;
    if (!t.desc.target.get()) {
        t.dead = true;
        return;
    }
    // Written at once even when there is a delay, so the object waits at its starting value and
    // does not jump when the delay is over.
    if (t.hasFrom) World::guarded("tween", [&] { t.desc.set(t.fromValue); });
    if (t.delay <= 0) {
        begin(t);
        // With no delay and no duration, the completion callback runs inside this call, before the
        // caller has its handle.
        if (t.duration <= 0) finish(t);
    }
}

void TweenEngine::begin(Tween& t) {
    t.started = true;
    // Without an explicit start, the value is read when the tween begins, after any delay, so
    // changes made to the object in the meantime are picked up.
    t.start = t.hasFrom ? t.fromValue : t.desc.get();
    if (t.desc.shortestAngles) {
        for (int i = 0; i < t.desc.components; ++i) {
            // Moves the end by whole turns so that the way there is at most 180 degrees. From 350
            // to 10 the difference is -340, which becomes 20, and the end becomes 370.
            float d = std::fmod(t.desc.end[i] - t.start[i], 360.f);
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            t.desc.end[i] = t.start[i] + d;
        }
    }
    if (t.desc.shake) {
        // A path of random offsets, each turned from the last by up to `randomness` degrees,
        // ending back on the start value.
        int n = std::max(1, static_cast<int>(std::round(t.desc.vibrato * t.duration)));
        static Random fallback;
        // Drawing from the world's generator makes a shake repeat when the world has the same seed
        // and makes the same draws.
        Random& rnd = world_ ? world_->random() : fallback;
        float angle = rnd.range(0.f, 360.f);
        for (int i = 0; i < n; ++i) {
            // Fades in equal steps: five offsets have strengths of 1, 0.8, 0.6, 0.4 and 0.2.
            float fade = t.desc.fadeOut ? 1.f - static_cast<float>(i) / n : 1.f;
            // The half turn throws each offset to the other side of the last. With a randomness of
            // 0 the first two components swing back and forth along one line.
            angle += 180.f + rnd.range(-t.desc.randomness, t.desc.randomness);
            float s = t.desc.strength * fade;
            float r = radians(angle);
            TweenValue off{};
            if (t.desc.components >= 3) {
                // The third component gets an angle derived from the same one, so it takes no
                // further random draw.
                float r2 = radians(angle * 0.5f + 45.f);
                off = {std::cos(r) * s, std::sin(r) * s, std::cos(r2) * s, 0};
            } else {
                off = {std::cos(r) * s, std::sin(r) * s, 0, 0};
            }
            t.shakePoints.push_back(off);
        }
        t.shakePoints.push_back(TweenValue{});
    }
}

// Writes the value for the share `p` of the duration. A shake follows its points at an even pace
// and ignores the ease.
void TweenEngine::apply(Tween& t, float p) {
    TweenValue v = t.start;
    if (t.desc.shake) {
        float pos = p * static_cast<float>(t.shakePoints.size());
        // With 6 points, p = 0.25 gives position 1.5, which is halfway from point 0 to point 1.
        // The limit keeps p = 1 on the last point, and the way to point 0 starts from no offset.
        size_t i = std::min(static_cast<size_t>(pos), t.shakePoints.size() - 1);
        float f = pos - static_cast<float>(i);
        const TweenValue prev = i == 0 ? TweenValue{} : t.shakePoints[i - 1];
        const TweenValue& next = t.shakePoints[i];
        for (int k = 0; k < t.desc.components; ++k)
            v[k] = t.start[k] + prev[k] + (next[k] - prev[k]) * f;
    } else {
        float e = evaluateEase(t.ease, p);
        for (int k = 0; k < t.desc.components; ++k)
            v[k] = t.start[k] + (t.desc.end[k] - t.start[k]) * e;
    }
    t.desc.set(v);
}

void TweenEngine::finish(Tween& t) {
    // Marked first, so that a callback which completes or kills the same tween through its handle
    // finds nothing and cannot run this again.
    t.dead = true;
    if (!t.desc.target.get()) return;
    // The end is written as given, free of interpolation error. A shake goes back to where it
    // started.
    World::guarded("tween", [&] { t.desc.set(t.desc.shake ? t.start : t.desc.end); });
    if (t.onComplete) {
        // Runs after the final value is set, so the callback sees it. Moving the function out
        // means it can be called once only.
        auto fn = std::move(t.onComplete);
        World::guarded("tween completion", fn);
    }
}

void TweenEngine::step(World& world, double dt) {
    world_ = &world;
    // Taken before the loop, so tweens added by callbacks wait for a later step.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        // A tween does not move in the frame that created it. Otherwise it would be charged with
        // time from before it existed.
        if (t.dead || !t.committed || t.createdFrame == world.frameCount()) continue;
        if (!t.desc.target.get()) {
            t.dead = true;
            continue;
        }
        t.elapsed += dt;
        // Float durations (0.3f is 0.30000001) must not slip a frame past the time they name.
        constexpr double eps = 1e-5;
        if (t.elapsed + eps < t.delay) continue;
        if (!t.started) begin(t);
        // Time past the delay counts towards the run: a delay of 0.1 s reached at 0.117 s starts
        // 0.017 s in.
        double run = t.elapsed - t.delay;
        if (t.duration <= 0 || run + eps >= t.duration) {
            finish(t);
            continue;
        }
        World::guarded("tween", [&] { apply(t, static_cast<float>(run / t.duration)); });
    }
    std::erase_if(tweens_, [](auto& t) { return t->dead; });
}

void TweenEngine::killTweensOf(const GameObject& obj) {
    // Includes tweens still in their delay or not yet committed. Values stay as they are and no
    // completion callback runs.
    for (auto& t : tweens_)
        if (t->desc.target == obj.handle()) t->dead = true;
}

// Counts waiting and uncommitted tweens too, and leaves out dead ones not yet removed.
size_t TweenEngine::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_) n += !t->dead;
    return n;
}

// ---------------- transform tweens ----------------

namespace {

TweenEngine& engineOf(GameObject& o) {
    return o.world().system<TweenEngine>();
}

// Getter/setter pairs reach the object through its handle, so they never dangle.
TweenSpec vec3Spec(GameObject& o, Vec3 end, Vec3 (*get)(GameObject&),
                   void (*set)(GameObject&, Vec3)) {
    ObjectHandle h = o.handle();
    TweenSpec s;
    s.target = h;
    s.components = 3;
    // The handle is followed without a check here, as the engine tests the target before it calls
    // either function.
    s.get = [h, get] {
        Vec3 v = get(*h);
        return TweenValue{v.x, v.y, v.z, 0};
    };
    s.set = [h, set](const TweenValue& v) { set(*h, {v[0], v[1], v[2]}); };
    s.end = {end.x, end.y, end.z, 0};
    return s;
}

TweenBuilder vec3Tween(GameObject& o, Vec3 end, float duration, Vec3 (*get)(GameObject&),
                       void (*set)(GameObject&, Vec3), bool angles = false) {
    TweenSpec s = vec3Spec(o, end, get, set);
    s.shortestAngles = angles;
    return engineOf(o).add(std::move(s), duration);
}

}  // namespace

TweenBuilder tweenFloat(GameObject& owner, std::function<float()> get,
                        std::function<void(float)> set, float end, float duration) {
    TweenSpec s;
    // The owner decides how long the tween lives, and the functions may touch anything. Whatever
    // they reach besides the owner must last as long as the tween.
    s.target = owner.handle();
    s.components = 1;
    s.get = [get = std::move(get)] { return TweenValue{get(), 0, 0, 0}; };
    s.set = [set = std::move(set)](const TweenValue& v) { set(v[0]); };
    s.end = {end, 0, 0, 0};
    return engineOf(owner).add(std::move(s), duration);
}

TweenBuilder tweenPosition(GameObject& o, Vec3 world, float duration) {
    return vec3Tween(
        o, world, duration, [](GameObject& g) { return g.position(); },
        [](GameObject& g, Vec3 v) { g.setPosition(v); });
}

TweenBuilder tweenPositionY(GameObject& o, float worldY, float duration) {
    ObjectHandle h = o.handle();
    return tweenFloat(
        o, [h] { return h->position().y; },
        [h](float y) {
            // Reads the position afresh on each write and replaces only y, so other code can move
            // x and z meanwhile.
            Vec3 p = h->position();
            p.y = y;
            h->setPosition(p);
        },
        worldY, duration);
}

TweenBuilder tweenLocalPosition(GameObject& o, Vec3 local, float duration) {
    return vec3Tween(
        o, local, duration, [](GameObject& g) { return g.localPosition; },
        [](GameObject& g, Vec3 v) { g.localPosition = v; });
}

// Writes one component only, so it can run beside tweenLocalY on the same object.
// tweenLocalPosition writes all three and would overwrite both.
TweenBuilder tweenLocalX(GameObject& o, float x, float duration) {
    ObjectHandle h = o.handle();
    return tweenFloat(
        o, [h] { return h->localPosition.x; }, [h](float v) { h->localPosition.x = v; }, x,
        duration);
}

TweenBuilder tweenLocalY(GameObject& o, float y, float duration) {
    ObjectHandle h = o.handle();
    return tweenFloat(
        o, [h] { return h->localPosition.y; }, [h](float v) { h->localPosition.y = v; }, y,
        duration);
}

TweenBuilder tweenAnchoredPosition(GameObject& o, Vec2 p, float duration) {
    // The current z fills the third component, but the setter drops it.
    return vec3Tween(
        o, {p.x, p.y, o.localPosition.z}, duration, [](GameObject& g) { return g.localPosition; },
        [](GameObject& g, Vec3 v) {
            g.setAnchoredPosition({v.x, v.y});
        });
}

TweenBuilder tweenAnchorX(GameObject& o, float x, float duration) {
    return tweenLocalX(o, x, duration);
}

TweenBuilder tweenLocalRotation(GameObject& o, Vec3 euler, float duration) {
    // The last argument asks for the shortest way round. A turn from 0 to 360 therefore has no
    // distance to cover and the object stays still.
    return vec3Tween(
        o, euler, duration, [](GameObject& g) { return g.localEulerAngles; },
        [](GameObject& g, Vec3 v) { g.localEulerAngles = v; }, true);
}

TweenBuilder tweenScale(GameObject& o, float uniform, float duration) {
    return tweenScale(o, Vec3{uniform, uniform, uniform}, duration);
}

TweenBuilder tweenScale(GameObject& o, Vec3 scale, float duration) {
    return vec3Tween(
        o, scale, duration, [](GameObject& g) { return g.localScale; },
        [](GameObject& g, Vec3 v) { g.localScale = v; });
}

TweenBuilder tweenShake(GameObject& o, ShakeKind kind, float duration, float strength,
                        float vibrato, float randomness, bool fadeOut) {
    Vec3 (*get)(GameObject&) = nullptr;
    void (*set)(GameObject&, Vec3) = nullptr;
    switch (kind) {
        case ShakeKind::Position:
            get = [](GameObject& g) { return g.localPosition; };
            set = [](GameObject& g, Vec3 v) { g.localPosition = v; };
            break;
        case ShakeKind::Rotation:
            get = [](GameObject& g) { return g.localEulerAngles; };
            set = [](GameObject& g, Vec3 v) { g.localEulerAngles = v; };
            break;
        case ShakeKind::Scale:
            get = [](GameObject& g) { return g.localScale; };
            set = [](GameObject& g, Vec3 v) { g.localScale = v; };
            break;
    }
    // The empty end is not used, because a shake moves around its start value and returns to it.
    // Strength is in the units of the chosen property, so degrees for a rotation.
    TweenSpec s = vec3Spec(o, {}, get, set);
    s.shake = true;
    s.strength = strength;
    s.vibrato = vibrato;
    s.randomness = randomness;
    s.fadeOut = fadeOut;
    return engineOf(o).add(std::move(s), duration);
}

}  // namespace wyr
