#pragma once
// What the two sixth-sense games share: the ten-second countdown label, the instructions overlay
// and the labels hidden at the result.
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui.h"

namespace sixth_sense {

// The countdown's text: the shortest decimal that reads back as the same float ("9.983334").
std::string secondsText(float seconds);

// One frame of the countdown. While running, shows the value from before this frame and then
// takes the frame off; once below 0 (checked every frame, also after it stopped) it stops, shows
// "0" and returns true.
bool countdownStep(float& timerC, bool& timerB, wyr::Text& timer, float frameSeconds);

// The instructions fade in (or out) over 0.25 s; the prompt becomes invisible (or fully opaque)
// at once.
void showInstructions(const wyr::ObjectHandle& tutorialPanel, wyr::Text& choose, bool show);

// At the result: the countdown, the prompt, the further instruction and the badge go away.
void hideForResult(wyr::Text& timer, wyr::Text& choose, wyr::Text& text,
                   const wyr::ObjectHandle& difficulty);

// The element at i, or a MissingReference naming the list (a short list abandons the handler).
template <class T>
const T& at(const std::vector<T>& list, int i, const char* name) {
    if (i < 0 || i >= static_cast<int>(list.size()))
        throw wyr::MissingReference(std::string(name) + "[" + std::to_string(i) + "]");
    return list[static_cast<size_t>(i)];
}

// The Image on a screen object, or a MissingReference.
wyr::Image& imageOf(const wyr::ObjectHandle& o, const char* name);

}  // namespace sixth_sense
