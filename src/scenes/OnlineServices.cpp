#include "scenes/OnlineServices.h"

#include "online/ExampleGUI.h"
#include "online/GameAnalyticsStarter.h"
#include "online/TevoDemoScript.h"
#include "platform/ui/ui.h"

namespace scenes {

void addOnlineServices(wyr::World& w) {
    // A canvas of its own, so the diagnostic label can be shown by activating it, and never a
    // child of a persistent canvas: each scene brings its own hub and ad manager.
    wyr::GameObject& root = wyr::createCanvas(w, "OnlineServices", 50);

    wyr::GameObject& hub = w.createObject("Analytics", &root);
    hub.addComponent<ExampleGUI>();
    hub.addComponent<GameAnalyticsStarter>();

    wyr::GameObject& ads = w.createObject("AdManager", &root);
    auto& manager = ads.addComponent<TevoDemoScript>();
    wyr::GameObject& label = w.createObject("QuestionAdRatio", &ads);
    label.setAnchoredPosition({-470, -1150});
    label.size = {160, 60};
    auto& text = label.addComponent<wyr::Text>();
    text.fontSize = 36;
    text.color = wyr::Color::hex(0x2B2D42);
    label.setActive(false);
    manager.debugText = &text;
}

}  // namespace scenes
