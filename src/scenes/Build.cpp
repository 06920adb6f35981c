/*
 * Builds scene objects in layers: node() creates and places an object, image() and text() each add
 * a component to one, and button() and background() start from image(). Images ignore the pointer
 * unless a caller turns hits on, so decoration does not take taps meant for controls.
 */
#include "scenes/Build.h"

#include "core/SceneNavigation.h"

namespace scenes {

wyr::GameObject& node(wyr::World& w, wyr::GameObject& parent, std::string name, wyr::Vec2 pos,
                      wyr::Vec2 size) {
    wyr::GameObject& o = w.createObject(std::move(name), &parent);
    o.setAnchoredPosition(pos);
    o.size = size;
    return o;
}

wyr::Image& image(wyr::World& w, wyr::GameObject& parent, std::string name, std::string sprite,
                  wyr::Vec2 pos, wyr::Vec2 size, wyr::Color color) {
    wyr::Image& img = node(w, parent, std::move(name), pos, size).addComponent<wyr::Image>();
    img.sprite = std::move(sprite);
    img.color = color;
    img.raycastTarget = false;
    return img;
}

wyr::Text& text(wyr::World& w, wyr::GameObject& parent, std::string name, std::string content,
                wyr::Vec2 pos, wyr::Vec2 size, float fontSize, wyr::Color color, bool bold) {
    wyr::Text& t = node(w, parent, std::move(name), pos, size).addComponent<wyr::Text>();
    t.text = std::move(content);
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

wyr::Button& button(wyr::World& w, wyr::GameObject& parent, std::string name, std::string sprite,
                    wyr::Vec2 pos, wyr::Vec2 size) {
    wyr::Image& img = image(w, parent, std::move(name), std::move(sprite), pos, size);
    // image() switched this off; without it the button would get no pointer hits.
    img.raycastTarget = true;
    return img.gameObject().addComponent<wyr::Button>();
}

wyr::Image& background(wyr::World& w, wyr::GameObject& canvas, std::string sprite) {
    // Centred at the canvas size, and left with the hits-off setting from image().
    return image(w, canvas, "Background", std::move(sprite), {0, 0},
                 {wyr::kCanvasWidth, wyr::kCanvasHeight});
}

void camera(wyr::World& w) {
    // Created without a parent, unlike the nodes above, so it belongs to no canvas.
    wyr::GameObject& cam = w.createObject("Main Camera");
    cam.addComponent<wyr::Camera>();
    cam.addComponent<Resulation>();
}

}  // namespace scenes
