#pragma once
// The UI model: canvases, images, text labels, buttons, sliders, scroll views, fade groups,
// lines and the camera. No drawing here (platform/sdl draws it) so every component runs in the
// headless host.
//
// Units: canvas units of a 1125 x 2436 portrait reference screen, origin at the centre, y up.
// A canvas root sits at the world origin scaled by kWorldPerCanvas, so world units are the
// camera's units (orthographic half-height 5): 1 world unit = 243.6 canvas units.
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace wyr {

inline constexpr float kCanvasWidth = 1125.f;
inline constexpr float kCanvasHeight = 2436.f;
inline constexpr float kCameraHalfHeight = 5.f;
inline constexpr float kWorldPerCanvas = 2 * kCameraHalfHeight / kCanvasHeight;

// ---- pointer events ----
struct PointerEventData {
    Vec2 position;  // canvas units
    Vec2 delta;     // since the last event, canvas units
    Vec2 pressPosition;
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    bool dragging = false;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData&) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData&) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData&) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData&) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData&) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData&) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData&) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData&) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void onDrop(PointerEventData&) = 0;
};

// ---- elements ----

// The root of a drawn tree. Canvases draw by sortingOrder (higher on top); a canvas below another
// one in the hierarchy draws its subtree on its own.
//
// A world-space canvas is a layer of world objects: its subtree is in world units (it is not
// scaled to canvas units), it draws in the world space the camera shows, under or over the other
// canvases by its sortingOrder, and takes the pointer only through the HitAreas in it, found
// through the camera's screen-to-world conversion.
class Canvas : public Component {
    WYR_CLASS(Canvas)
  public:
    int sortingOrder = 0;
    bool worldSpace = false;
};

// Canvas group: multiplies alpha of its subtree; may stop blocking pointer hits.
class FadeGroup : public Component {
    WYR_CLASS(FadeGroup)
  public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
    WYR_CLASS(Image)
  public:
    std::string sprite;  // asset name in assets/art without ".svg"; empty: a plain rectangle
    Color color;
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0
                         // bottom, 1 right, 2 top, 3 left
    float fillAmount = 1;
    bool fillClockwise = true;
    bool raycastTarget = true;
    bool preserveAspect = false;
    float cornerRadius = 0;  // plain rectangles only
};

// A sprite's material instance: named float properties the renderer reads. "_OutlineEnabled"
// (0 or 1) draws an outline of outlineWidth canvas units in outlineColor around the sprite's
// silhouette.
struct Material {
    std::vector<std::pair<std::string, float>> floats;
    Color outlineColor{1, 1, 1, 1};
    float outlineWidth = 10;
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
};

// An image in the world (a figure, a drop zone) with its own material instance. It is an Image,
// so colour and alpha tweens and the renderer treat it as one; it is no pointer target (world
// objects take the pointer through a HitArea).
class SpriteRenderer : public Image {
    WYR_CLASS(SpriteRenderer)
  public:
    SpriteRenderer() { raycastTarget = false; }
    Material material;
};

// The collider of a world object: a rectangle in the object's local units around its position
// (size and offset), hit when the pointer's world point (camera screen-to-world at `depth`)
// falls inside. Pointer handlers on the object or its parents receive the events.
class HitArea : public Component {
    WYR_CLASS(HitArea)
  public:
    Vec2 size{1, 1};
    Vec2 offset;
    float depth = 1;
    bool contains(Vec3 worldPoint) const;
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

// Text label with rich-text tags <b>, <size=N>, <color=#RRGGBB> and line breaks.
class Text : public Component {
    WYR_CLASS(Text)
  public:
    std::string text;
    Color color{0.17f, 0.18f, 0.26f, 1};
    float fontSize = 64;  // canvas units
    bool bold = false;
    TextAlign alignment = TextAlign::Center;
    TextVAlign verticalAlignment = TextVAlign::Middle;
    bool wrap = true;
    bool raycastTarget = false;
    float lineSpacing = 1.1f;
    Color outlineColor{0, 0, 0, 0};  // alpha 0: no outline
};

// Walks up to the nearest fade groups: the product of their alphas, and whether all allow input.
float inheritedAlpha(const GameObject& o);
bool interactableInHierarchy(const GameObject& o);

class Button : public Component,
               public IPointerClickHandler,
               public IPointerDownHandler,
               public IPointerUpHandler {
    WYR_CLASS(Button)
  public:
    bool interactable = true;
    SceneEvent onClick;
    bool pressed() const { return pressed_; }  // for the pressed look

    void onPointerClick(PointerEventData&) override;
    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;
    bool usable() const;

  private:
    bool pressed_ = false;
};

// Horizontal slider. A press on the track moves the value to the pointer, dragging follows the
// finger; press and release are events of their own (the game binds them).
class Slider : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IBeginDragHandler,
               public IDragHandler,
               public IEndDragHandler {
    WYR_CLASS(Slider)
  public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    ObjectHandle fillRect;    // its Image's fill amount shows the value
    ObjectHandle handleRect;  // moved along the slider's width
    SceneEventOf<float> onValueChanged;
    SceneEvent onPress, onRelease;

    float value() const { return value_; }
    void setValue(float v);  // clamps, notifies when it changes
    void setValueWithoutNotify(float v);
    float normalizedValue() const;

    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;
    void onBeginDrag(PointerEventData&) override {}
    void onDrag(PointerEventData&) override;
    void onEndDrag(PointerEventData&) override {}

  protected:
    void wake() override { updateVisuals(); }

  private:
    float valueAt(Vec2 canvasPoint) const;
    void updateVisuals();
    float value_ = 0;
};

// Vertical scroll view: drag moves `content` (local y) with inertia, clamped to minY..maxY.
class ScrollView : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    WYR_CLASS(ScrollView)
  public:
    ObjectHandle content;
    float minY = 0, maxY = 0;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

    void onBeginDrag(PointerEventData&) override;
    void onDrag(PointerEventData&) override;
    void onEndDrag(PointerEventData&) override;

  protected:
    void update() override;

  private:
    float contentScale() const;
    bool dragging_ = false;
    float velocity_ = 0;
    float lastDragDelta_ = 0;
};

// A poly-line, drawn with its object's canvas. Points and width are in the object's local units
// (z unused); with useWorldSpace they are world positions and world units instead, projected by
// the main camera at the depth of the first point whatever the object's transform, so a line can
// follow the finger through the camera's screen-to-world conversion.
class Line : public Component {
    WYR_CLASS(Line)
  public:
    std::vector<Vec3> points;
    float width = 10;
    Color color;
    bool useWorldSpace = false;
};

// Forwards pointer events to scene events (press and release bindings of a control).
class PointerEvents : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler {
    WYR_CLASS(PointerEvents)
  public:
    SceneEvent onDown, onUp, onEnter, onExit;
    void onPointerDown(PointerEventData&) override { onDown.invoke(); }
    void onPointerUp(PointerEventData&) override { onUp.invoke(); }
    void onPointerEnter(PointerEventData&) override { onEnter.invoke(); }
    void onPointerExit(PointerEventData&) override { onExit.invoke(); }
};

// The main camera, looking down +z from its object's position (x and y stay at the origin).
// Orthographic by default; a perspective camera (fieldOfView, vertical, in degrees) sees a plane
// at distance d from it 2 d tan(fov / 2) world units tall. Canvases are drawn over the screen
// either way; only world-space lines go through the projection.
class Camera : public Component {
    WYR_CLASS(Camera)
  public:
    float aspect = kCanvasWidth / kCanvasHeight;
    float orthographicSize = kCameraHalfHeight;
    bool orthographic = true;
    float fieldOfView = 60;
    static Camera* main();
    // Screen points are canvas units with the origin at the bottom-left corner; z is the depth in
    // front of the camera (the orthographic view keeps x and y whatever the depth). Without a
    // depth: the plane at world z = 0.
    Vec3 screenToWorldPoint(Vec2 screen) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec2 worldToScreenPoint(Vec3 world) const;
    // World x, y on the plane at world z to canvas units (origin at the centre).
    Affine2 worldToCanvasAt(float z) const;

  private:
    float worldPerCanvasAt(float z) const;
};

// Screen-effect profile with a vignette whose intensity (0..1) darkens the screen edges.
struct VignetteSetting {
    float intensity = 0;
    Color color{0, 0, 0, 1};
    // Intensities it comes back to (its rest and its flash): the renderer keeps them ready.
    std::vector<float> held;
};
class ScreenEffects : public Component {
    WYR_CLASS(ScreenEffects)
  public:
    VignetteSetting vignette;
    static ScreenEffects* current();
};

// ---- geometry helpers shared by hit tests and the renderer ----
// The object's rect in its local units: x from -pivot.x*w to (1-pivot.x)*w, likewise y.
struct Rect {
    float x0, y0, x1, y1;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};
Rect localRect(const GameObject& o);
// Object's transform into canvas units (origin centre, y up).
Affine2 canvasMatrix(const GameObject& o);
Vec2 canvasPointOf(const GameObject& o);  // the rect's centre in canvas units
Vec2 worldToCanvas(Vec3 world);
Vec3 canvasToWorld(Vec2 canvas);
// A canvas point (origin at the centre) as a screen point (origin at the bottom-left corner).
inline Vec2 canvasToScreen(Vec2 c) {
    return {c.x + kCanvasWidth / 2, c.y + kCanvasHeight / 2};
}

// Makes a canvas root: at the world origin, scaled so children are in canvas units.
GameObject& createCanvas(World& world, std::string name, int sortingOrder);
// Makes a world-space canvas root (a layer of world objects, children in world units).
GameObject& createWorldLayer(World& world, std::string name, int sortingOrder);

}  // namespace wyr
