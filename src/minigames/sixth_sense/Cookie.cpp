/*
 * Steps a cookie through three taps with the counter C: two change the sprite, the third shows a
 * randomly drawn fortune. That third tap goes through CookieMessage, which also starts the delayed
 * sequence that opens the end panel. Taps rely on start having found the SixthSenseII, since each
 * one ends by switching off its confeti object.
 */
#include "minigames/sixth_sense/Cookie.h"

#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/sixth_sense/Countdown.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_tweens.h"

WYR_METHODS(Cookie, WYR_M(Click), WYR_M(CookieMessage), WYR_M(ShowEndMiniGamePanel))

void Cookie::start() {
    sixthSenseIı = world().findObjectOfType<SixthSenseII>();
}

void Cookie::Click() {
    auto* image = gameObject().getComponent<wyr::Image>();
    if (!image) throw wyr::MissingReference("Image on the Cookie");
    if (C == 0) {
        image->sprite = sixth_sense::at(cookies, 0, "cookies");
        C = 1;
    } else if (C == 1) {
        image->sprite = sixth_sense::at(cookies, 1, "cookies");
        C = 2;
    } else if (C == 2) {
        CookieMessage();
        auto* group = text->getComponent<wyr::FadeGroup>();
        if (!group) throw wyr::MissingReference("FadeGroup on the Cookie's text");
        wyr::tweenAlpha(*group, 1, 2.5f);
        // C stays at 2 after this tap, so taking the image out of raycasts is what keeps further
        // taps from drawing another fortune and starting a second end-panel sequence.
        image->raycastTarget = false;
    }
    sixthSenseIı->confeti->setActive(false);
}

void Cookie::CookieMessage() {
    // Without fortunes the slip stays as built; the end panel must still open.
    if (!cookiesMessage.empty()) {
        const int i = world().random().range(0, static_cast<int>(cookiesMessage.size()));
        auto* label = text->child(1)->getComponent<wyr::Text>();
        if (!label) throw wyr::MissingReference("Text on the second child of the Cookie's text");
        label->text = cookiesMessage[static_cast<size_t>(i)];
    }
    startSequence("ShowEndMiniGamePanel");
}

wyr::Sequence Cookie::ShowEndMiniGamePanel() {
    wyr::WaitSeconds wait{5};
    co_await wait;
    wyr::Ref<EndMiniGamePanel> panel(world().findObjectOfType<EndMiniGamePanel>());
    panel->makeEndGame();
}
