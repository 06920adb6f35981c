#include "ui/TutorialHands.h"

#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"

// ---- handAnimScript ----

WYR_METHODS(handAnimScript, WYR_M(hideSettings), WYR_M(fixSettings), WYR_M(exitTutorial),
            WYR_M(tutComplete), WYR_M(Anim))

void handAnimScript::start() {
    invokeRepeating("Anim", 0, 2);
}

void handAnimScript::onDisable() {
    cancelInvoke("Anim");
}

void handAnimScript::Anim() {
    wyr::GameObject& hand = gameObject();
    if (secondAnim) {
        wyr::tweenLocalPosition(hand, {-107, -779, 0}, 1);
        wyr::tweenLocalPosition(hand, {139, -426, 0}, 1).delay(1);
    } else {
        wyr::tweenLocalX(hand, 447, 1);
        wyr::tweenLocalX(hand, -338, 1).delay(1);
    }
}

void handAnimScript::hideSettings() {
    settingButton->interactable = false;
}

void handAnimScript::fixSettings() {
    cancelInvoke("Anim");
    settingButton->interactable = true;
}

void handAnimScript::tutComplete() {
    cancelInvoke("Anim");
    settingButton->interactable = true;
}

void handAnimScript::exitTutorial() {
    auto* group = tutPanel->getComponent<wyr::FadeGroup>();
    if (!group) throw wyr::MissingReference("tutPanel has no FadeGroup");
    wyr::Ref<handAnimScript> self = this;
    wyr::Ref<wyr::FadeGroup> panel = group;
    wyr::tweenAlpha(*group, 0, 0.25f).onComplete([self, panel] {
        // The faded panel stays in place; it must not swallow the touches of the question.
        if (wyr::FadeGroup* g = panel.get()) g->blocksRaycasts = false;
        if (handAnimScript* h = self.get()) h->tutComplete();
    });
}

// ---- tapToStarthandAnim ----

WYR_METHODS(tapToStarthandAnim, WYR_M(makeHandAnim))

void tapToStarthandAnim::start() {
    invokeRepeating("makeHandAnim", 0, 0.6);
}

void tapToStarthandAnim::makeHandAnim() {
    if (wyr::GameObject* text = textObj.get()) {
        wyr::tweenScale(*text, 1.1f, 0.3f);
        wyr::tweenScale(*text, 0.9f, 0.3f).delay(0.3f);
    }
    // The return overlaps the start of the next tap.
    wyr::tweenLocalRotation(gameObject(), {0, 0, -25.26f}, 0.3f);
    wyr::tweenLocalRotation(gameObject(), {0, 0, 0}, 0.5f).delay(0.3f);
}

// ---- StartGameScreenAnim ----

WYR_METHODS(StartGameScreenAnim, WYR_M(close))

void StartGameScreenAnim::start() {
    // Scheduled first: a missing bar or figure must not keep the player on the start screen.
    invoke("close", 3);
    if (wyr::Image* bar = fillbar.get()) wyr::tweenFill(*bar, 1, 2.75f);
    // All four targets are read now, also those of the second moves.
    auto move = [this](const wyr::ObjectHandle& who, int target, float delay) {
        wyr::GameObject* o = who.get();
        wyr::GameObject* t = solSagTargets[static_cast<size_t>(target)].get();
        if (o && t) wyr::tweenPosition(*o, t->position(), 1.25f).delay(delay);
    };
    move(sol, 0, 0);
    move(sag, 1, 0);
    move(sol, 2, 1.5f);
    move(sag, 3, 1.5f);
}

void StartGameScreenAnim::close() {
    world().loadScene(3);
    // The screen persists across the load and fades out over the map.
    auto* group = gameObject().getComponent<wyr::FadeGroup>();
    if (!group) return;
    wyr::Ref<wyr::FadeGroup> ref = group;
    wyr::tweenAlpha(*group, 0, 0.5f).onComplete([ref] {
        // Faded, the screen stays; it must not catch the touches meant for the map.
        if (wyr::FadeGroup* g = ref.get()) g->blocksRaycasts = false;
    });
}
