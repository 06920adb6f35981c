/*
 * Stateless helpers for a countdown, an instructions overlay and the hiding of labels.
 * countdownStep changes the caller's timerC and timerB, so the same two variables must be passed
 * on every frame.
 */
#include "minigames/sixth_sense/Countdown.h"

#include <charconv>

#include "platform/ui/ui_tweens.h"

namespace sixth_sense {

std::string secondsText(float seconds) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    // If the buffer were too small for the shortest form, the fixed six-decimal text is used
    // instead.
    return ec == std::errc() ? std::string(buf, end) : std::to_string(seconds);
}

bool countdownStep(float& timerC, bool& timerB, wyr::Text& timer, float frameSeconds) {
    if (timerB) {
        timer.text = secondsText(timerC);
        timerC -= frameSeconds;
    }
    // Exactly 0 keeps running. With 0.01 left and a 0.02 frame, the label is set to 0.01, timerC
    // drops to -0.01, and this same call replaces the text with "0" and returns true.
    if (timerC < 0) {
        timerB = false;
        timer.text = "0";
        return true;
    }
    return false;
}

void showInstructions(const wyr::ObjectHandle& tutorialPanel, wyr::Text& choose, bool show) {
    auto* group = tutorialPanel->getComponent<wyr::FadeGroup>();
    if (!group) throw wyr::MissingReference("FadeGroup on TutorialPanel");
    wyr::tweenAlpha(*group, show ? 1.f : 0.f, 0.25f);
    wyr::tweenAlpha(choose, show ? 0.f : 1.f, 0.f);
}

void hideForResult(wyr::Text& timer, wyr::Text& choose, wyr::Text& text,
                   const wyr::ObjectHandle& difficulty) {
    timer.gameObject().setActive(false);
    choose.gameObject().setActive(false);
    text.gameObject().setActive(false);
    difficulty->setActive(false);
}

wyr::Image& imageOf(const wyr::ObjectHandle& o, const char* name) {
    auto* image = o->getComponent<wyr::Image>();
    if (!image) throw wyr::MissingReference(std::string("Image on ") + name);
    return *image;
}

}  // namespace sixth_sense
