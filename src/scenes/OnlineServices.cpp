#include "scenes/OnlineServices.h"

#include "online/ExampleGUI.h"
#include "online/GameAnalyticsStarter.h"
#include "online/TevoDemoScript.h"
#include "platform/ui/ui.h"
#include "questions/LevelBar.h"
#include "questions/QuestionManager.h"

namespace scenes {

void bindQuestionAdRatio(TevoDemoScript& ads) {
    ads.onQuestionAdRatio.add(
        [](int perLevel) {
            // Instance() would make a controller in a scene without one; only an existing one is
            // set.
            QuestionManager* questions = QuestionManager::registered();
            if (!questions)
                questions = wyr::World::currentOrThrow().findObjectOfType<QuestionManager>();
            if (questions) questions->questionPerLevel = perLevel;
        },
        "QuestionManager.questionPerLevel");
    ads.onRemoteConfigApplied.add(
        [] {
            if (LevelBar* bar = wyr::World::currentOrThrow().findObjectOfType<LevelBar>())
                bar->fakeStart();
        },
        "LevelBar.fakeStart");
}

OnlineServices addOnlineServices(wyr::World& w) {
    // A canvas of its own, so the diagnostic label can be shown by activating it, and never a
    // child of a persistent canvas: each scene brings its own hub and ad manager.
    wyr::GameObject& root = wyr::createCanvas(w, "OnlineServices", 50);

    wyr::GameObject& hub = w.createObject("Analytics", &root);
    ExampleGUI& gui = hub.addComponent<ExampleGUI>();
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
    bindQuestionAdRatio(manager);
    return {&gui, &manager};
}

}  // namespace scenes
