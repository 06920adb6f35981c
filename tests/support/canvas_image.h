#pragma once
// A plain or sprite image at a canvas point, for the drawing tests.
#include <string>
#include <utility>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

namespace testsupport {

inline wyr::Image& canvasImage(wyr::World& world, wyr::GameObject& parent, const char* name,
                               wyr::Vec2 at, wyr::Vec2 size, wyr::Color color,
                               std::string sprite = {}) {
    wyr::GameObject& o = world.createObject(name, &parent);
    o.setAnchoredPosition(at);
    o.size = size;
    wyr::Image& img = o.addComponent<wyr::Image>();
    img.color = color;
    img.sprite = std::move(sprite);
    return img;
}

}  // namespace testsupport
