#pragma once
// Small helpers for scene builders: UI elements with their art, the palette, and the shared
// per-scene services (sound manager, saved progress, camera).
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

namespace scenes {

// The game's one palette.
namespace palette {
inline const wyr::Color violet = wyr::Color::hex(0x7B5CFA);
inline const wyr::Color sky = wyr::Color::hex(0x4FC3F7);
inline const wyr::Color coral = wyr::Color::hex(0xFF6B6B);  // left side
inline const wyr::Color teal = wyr::Color::hex(0x2EC4B6);   // right side
inline const wyr::Color sun = wyr::Color::hex(0xFFD23F);
inline const wyr::Color leaf = wyr::Color::hex(0x7BD389);
inline const wyr::Color ink = wyr::Color::hex(0x2B2D42);
inline const wyr::Color cloud = wyr::Color::hex(0xF4F5FB);
inline const wyr::Color slate = wyr::Color::hex(0xB8BCC8);
inline const wyr::Color plum = wyr::Color::hex(0x4A2C8F);
inline const wyr::Color white{1, 1, 1, 1};
}  // namespace palette

// An object under parent at an anchored position with a size.
wyr::GameObject& node(wyr::World& w, wyr::GameObject& parent, std::string name, wyr::Vec2 pos,
                      wyr::Vec2 size);
// An image with a sprite from assets/art (without ".svg"); empty sprite: plain rectangle.
wyr::Image& image(wyr::World& w, wyr::GameObject& parent, std::string name, std::string sprite,
                  wyr::Vec2 pos, wyr::Vec2 size, wyr::Color color = palette::white);
wyr::Text& text(wyr::World& w, wyr::GameObject& parent, std::string name, std::string content,
                wyr::Vec2 pos, wyr::Vec2 size, float fontSize, wyr::Color color = palette::ink,
                bool bold = true);
// A button: an image that takes the pointer plus a wyr::Button.
wyr::Button& button(wyr::World& w, wyr::GameObject& parent, std::string name, std::string sprite,
                    wyr::Vec2 pos, wyr::Vec2 size);
// A full-screen background image that takes no pointer hits.
wyr::Image& background(wyr::World& w, wyr::GameObject& canvas, std::string sprite);

// The main camera with the aspect fix.
void camera(wyr::World& w);

}  // namespace scenes
