/*
 * Gives the controls and cameras their behaviour and converts between local, canvas and world
 * space. Pointer events enter through the controls' handlers, which turn them into values or
 * offsets and raise callbacks. FadeGroup settings are gathered by walking up the parents on each
 * query, so a change takes effect at the next one. Sliders and scroll views read pointer positions
 * through canvasMatrix, which relies on the same kWorldPerCanvas factor that createCanvas puts
 * into the root's scale.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace wyr {

WYR_NO_METHODS(Canvas)
WYR_NO_METHODS(FadeGroup)
WYR_NO_METHODS(Image)
WYR_NO_METHODS(Text)
WYR_NO_METHODS(Button)
WYR_NO_METHODS(Slider)
WYR_NO_METHODS(ScrollView)
WYR_NO_METHODS(Line)
WYR_NO_METHODS(PointerEvents)
WYR_NO_METHODS(Camera)
WYR_NO_METHODS(SpriteRenderer)
WYR_NO_METHODS(HitArea)
WYR_NO_METHODS(ScreenEffects)

float inheritedAlpha(const GameObject& o) {
    float a = 1;
    for (const GameObject* g = &o; g; g = g->parent())
        if (auto* f = g->getComponent<FadeGroup>(); f && f->enabled()) a *= f->alpha;
    return a;
}

bool interactableInHierarchy(const GameObject& o) {
    for (const GameObject* g = &o; g; g = g->parent())
        if (auto* f = g->getComponent<FadeGroup>(); f && f->enabled() && !f->interactable)
            return false;
    return true;
}

// ---------------- world objects ----------------

float Material::getFloat(std::string_view name) const {
    for (auto& [n, v] : floats)
        if (n == name) return v;
    return 0;
}

// Overwrites in place so that a name keeps one entry; getFloat returns the first match and would
// miss a later one.
void Material::setFloat(std::string_view name, float value) {
    for (auto& [n, v] : floats)
        if (n == name) {
            v = value;
            return;
        }
    floats.emplace_back(std::string(name), value);
}

bool HitArea::contains(Vec3 worldPoint) const {
    // Size and offset are in the object's own units, so the point is brought into local space
    // first. Points on the edge count as inside.
    Vec2 local = gameObject().worldMatrix().inverse().apply(worldPoint.xy());
    Vec2 d = local - offset;
    return std::abs(d.x) <= size.x / 2 && std::abs(d.y) <= size.y / 2;
}

// ---------------- button ----------------

bool Button::usable() const {
    return interactable && isActiveAndEnabled() && interactableInHierarchy(gameObject());
}

void Button::onPointerClick(PointerEventData&) {
    if (!usable()) return;
    onClick.invoke();
}

void Button::onPointerDown(PointerEventData&) {
    pressed_ = usable();
}
void Button::onPointerUp(PointerEventData&) {
    pressed_ = false;
}

// ---------------- slider ----------------

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return (value_ - minValue) / (maxValue - minValue);
}

void Slider::setValueWithoutNotify(float v) {
    // std::clamp needs its low bound first, so the pair is sorted for a slider whose minValue is
    // above its maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    value_ = v;
    updateVisuals();
}

void Slider::setValue(float v) {
    float before = value_;
    setValueWithoutNotify(v);
    // Compared after clamping and rounding: with wholeNumbers and a value of 3, setting 3.2 rounds
    // back to 3 and raises nothing.
    if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    if (GameObject* f = fillRect.get())
        if (auto* img = f->getComponent<Image>()) img->fillAmount = n;
    if (GameObject* h = handleRect.get()) {
        float w = gameObject().size.x;
        // Measured from the centre: at width 200, an n of 0.25 puts the handle at -100 + 50 = -50.
        h->localPosition.x = -w * 0.5f + w * n;
    }
}

float Slider::valueAt(Vec2 canvasPoint) const {
    Affine2 inv = canvasMatrix(gameObject()).inverse();
    Vec2 local = inv.apply(canvasPoint);
    Rect r = localRect(gameObject());
    // A rectangle without width gives 0 instead of dividing by zero. For x from -100 to 100, local
    // x 50 gives 0.75, which on a 0 to 10 slider is 7.5.
    float n = r.x1 > r.x0 ? (local.x - r.x0) / (r.x1 - r.x0) : 0;
    n = std::clamp(n, 0.f, 1.f);
    return minValue + (maxValue - minValue) * n;
}

void Slider::onPointerDown(PointerEventData& e) {
    if (!interactable || !interactableInHierarchy(gameObject())) return;
    onPress.invoke();
    // Asked after onPress because a listener may have switched the slider off.
    if (isActiveAndEnabled()) setValue(valueAt(e.position));
}

void Slider::onDrag(PointerEventData& e) {
    if (!interactable || !isActiveAndEnabled()) return;
    setValue(valueAt(e.position));
}

void Slider::onPointerUp(PointerEventData&) {
    if (!interactable) return;
    onRelease.invoke();
}

// ---------------- scroll view ----------------

float ScrollView::contentScale() const {
    GameObject* c = content.get();
    if (!c || !c->parent()) return 1;
    float s = canvasMatrix(*c->parent()).scaleY();
    return s > 0 ? s : 1;
}

void ScrollView::onBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity_ = 0;
}

void ScrollView::onDrag(PointerEventData& e) {
    GameObject* c = content.get();
    if (!c) return;
    // The delta is in canvas units but the content moves in its parent's units: 10 units of
    // pointer travel at scale 2 move it by 5.
    float dy = e.delta.y / contentScale();
    c->localPosition.y = std::clamp(c->localPosition.y + dy, minY, maxY);
    double dt = world().deltaTime();
    if (dt > 0) velocity_ = static_cast<float>(dy / dt);
    lastDragDelta_ = dy;
}

void ScrollView::onEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollView::update() {
    GameObject* c = content.get();
    if (!c || dragging_) return;
    float dt = static_cast<float>(world().deltaTime());
    if (!inertia || std::abs(velocity_) < 1.f) {
        velocity_ = 0;
        return;
    }
    // The rate is the share of speed kept per second, so the decay does not depend on the frame
    // rate: at 0.1, a speed of 1000 falls to 100 after one second.
    velocity_ *= std::pow(decelerationRate, dt);
    float y = c->localPosition.y + velocity_ * dt;
    if (y < minY || y > maxY) velocity_ = 0;
    c->localPosition.y = std::clamp(y, minY, maxY);
}

// ---------------- camera and effects ----------------

Camera* Camera::main() {
    World* w = World::current();
    return w ? w->findObjectOfType<Camera>() : nullptr;
}

float Camera::worldPerCanvasAt(float z) const {
    if (orthographic) return 2 * orthographicSize / kCanvasHeight;
    // The visible height grows with distance; this is that height at depth z divided by the canvas
    // height. It is zero or negative at or behind the camera, which worldToScreenPoint and
    // worldToCanvasAt test for.
    float distance = z - gameObject().position().z;
    return 2 * distance * std::tan(radians(fieldOfView) / 2) / kCanvasHeight;
}

Vec3 Camera::screenToWorldPoint(Vec2 s) const {
    // This depth cancels the camera's own z, so the result lies on the plane z = 0.
    return screenToWorldPoint(Vec3{s.x, s.y, -gameObject().position().z});
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    float z = gameObject().position().z + s.z;
    float k = worldPerCanvasAt(z);
    return {(s.x - kCanvasWidth / 2) * k, (s.y - kCanvasHeight / 2) * k, z};
}

Vec2 Camera::worldToScreenPoint(Vec3 w) const {
    float k = worldPerCanvasAt(orthographic ? 0 : w.z);
    if (!(k > 0)) return {kCanvasWidth / 2, kCanvasHeight / 2};
    return {w.x / k + kCanvasWidth / 2, w.y / k + kCanvasHeight / 2};
}

Affine2 Camera::worldToCanvasAt(float z) const {
    float k = worldPerCanvasAt(z);
    if (!(k > 0)) return {0, 0, 0, 0, 0, 0};  // behind the camera: nothing shows
    return {1 / k, 0, 0, 1 / k, 0, 0};
}

ScreenEffects* ScreenEffects::current() {
    World* w = World::current();
    return w ? w->findObjectOfType<ScreenEffects>() : nullptr;
}

// ---------------- geometry ----------------

Rect localRect(const GameObject& o) {
    float w = o.size.x, h = o.size.y;
    // The pivot is the local origin: a width of 200 runs from -100 to 100 at pivot 0.5 and from 0
    // to 200 at pivot 0.
    return {-o.pivot.x * w, -o.pivot.y * h, (1 - o.pivot.x) * w, (1 - o.pivot.y) * h};
}

Affine2 canvasMatrix(const GameObject& o) {
    Affine2 m = o.worldMatrix();
    constexpr float k = 1.f / kWorldPerCanvas;
    return Affine2{k, 0, 0, k, 0, 0} * m;
}

Vec2 canvasPointOf(const GameObject& o) {
    Rect r = localRect(o);
    return canvasMatrix(o).apply({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
}

Vec2 worldToCanvas(Vec3 w) {
    return {w.x / kWorldPerCanvas, w.y / kWorldPerCanvas};
}
Vec3 canvasToWorld(Vec2 c) {
    return {c.x * kWorldPerCanvas, c.y * kWorldPerCanvas, 0};
}

GameObject& createWorldLayer(World& world, std::string name, int sortingOrder) {
    GameObject& o = world.createObject(std::move(name));
    o.size = {kCanvasWidth * kWorldPerCanvas, kCanvasHeight * kWorldPerCanvas};
    Canvas& c = o.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    c.worldSpace = true;
    return o;
}

GameObject& createCanvas(World& world, std::string name, int sortingOrder) {
    GameObject& o = world.createObject(std::move(name));
    // Makes one local unit one canvas unit, as canvasMatrix divides this scale out again.
    // createWorldLayer instead leaves the scale alone and puts the factor into size.
    o.localScale = {kWorldPerCanvas, kWorldPerCanvas, 1};
    o.size = {kCanvasWidth, kCanvasHeight};
    o.addComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
}

}  // namespace wyr
