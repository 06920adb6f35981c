/*
 * Plays a round with a random number of cards and hands the winnings to the scene's end panel.
 * start deals the cards, update steps the countdown, and at its end Circles draws x and starts one
 * of two result sequences. m, set once by ActiveCards, bounds the draw and chooses the difficulty
 * picture, so the cards must be dealt before either is used.
 */
#include "minigames/sixth_sense/SixthSenseII.h"

#include "core/SaveLoadManager.h"
#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/sixth_sense/Countdown.h"
#include "platform/tween/tween.h"

WYR_METHODS(SixthSenseII, WYR_M(ActiveCards), WYR_M(DifficultyImage), WYR_M(Shake), WYR_M(Timer),
            WYR_M(Circles), WYR_M(ShowT), WYR_M(SuccessPanel), WYR_M(FailPanel), WYR_M(Next))

namespace {

constexpr int kHitCoins = 100;
constexpr int kQuestionScene = 1;

EndMiniGamePanel& scenePanel(wyr::World& w) {
    wyr::Ref<EndMiniGamePanel> panel(w.findObjectOfType<EndMiniGamePanel>());
    return *panel;
}

}  // namespace

void SixthSenseII::start() {
    moneyText->text = std::to_string(SaveLoadManager::Instance()->collectedMoney);
    // Must run before DifficultyImage, which uses m - 1 as an index: with m still 0 that would be
    // -1.
    ActiveCards();
    startSequence("ShowT");
    DifficultyImage();
    // The shaking draws attention to the cards during the instructions; ShowT cancels it by the
    // same name once they are over.
    invokeRepeating("Shake", 0.1, 2);
}

void SixthSenseII::update() {
    Timer();
}

void SixthSenseII::ActiveCards() {
    // The upper bound is exclusive, so m is 2 to 5. With m = 3, cards 0, 1 and 2 are switched on.
    m = world().random().range(2, 6);
    for (int i = 0; i < m; ++i) sixth_sense::at(circlesArrayG, i, "circlesArrayG")->setActive(true);
}

void SixthSenseII::DifficultyImage() {
    sixth_sense::imageOf(difficulty, "difficulty").sprite =
        sixth_sense::at(difficulties, m - 1, "difficulties");
}

void SixthSenseII::Shake() {
    for (const wyr::Ref<SixthSenseClickII>& card : circlesArray)
        if (SixthSenseClickII* c = card.get())
            wyr::tweenShake(c->gameObject(), wyr::ShakeKind::Scale, 1, 0.1f, 1, 90, true);
}

void SixthSenseII::Timer() {
    if (sixth_sense::countdownStep(timerC, timerB, *timer, static_cast<float>(world().deltaTime())))
        Circles();
}

void SixthSenseII::Circles() {
    if (CircleSelected) return;
    CircleSelected = true;
    // Drawing below m keeps the winner among the cards on show: with m = 3, x is 0, 1 or 2. It is
    // kept in a field because revealWinner needs it later.
    x = world().random().range(0, m);
    wyr::log::info(std::to_string(x));
    // No pick counts as a miss, even though a winner is still drawn and revealed.
    if (SixthSenseClickII* pick = sixthSenseClickII.get(); pick && x == pick->CircleNo)
        startSequence("SuccessPanel");
    else
        startSequence("FailPanel");
}

wyr::Sequence SixthSenseII::ShowT() {
    sixth_sense::showInstructions(TutorialPanel, *Choose, true);
    wyr::WaitSeconds shown{3};
    co_await shown;
    sixth_sense::showInstructions(TutorialPanel, *Choose, false);
    cancelInvoke("Shake");
}

wyr::GameObject& SixthSenseII::revealWinner() {
    wyr::GameObject& card = sixth_sense::at(circlesArray, x, "circlesArray")->gameObject();
    card.child(0)->setActive(true);
    return card;
}

void SixthSenseII::showResultPanel() {
    EndPanel->setActive(true);
    auto* label = EndPanel->child(0)->getComponent<wyr::Text>();
    if (!label) throw wyr::MissingReference("Text on the first child of EndPanel");
    label->text.clear();
}

wyr::Sequence SixthSenseII::SuccessPanel() {
    // Only the amount is set here; this sequence does not open the end panel itself.
    scenePanel(world()).collectedMoney = kHitCoins;
    wyr::GameObject& card = revealWinner();
    // The winning card is the pick, so its own update would leave the marker on; it is switched
    // off here.
    card.child(1)->setActive(false);
    wyr::tweenLocalY(card, -400, 2);
    // Waits as long as the card's two-second move, so the result appears once the card has
    // arrived.
    wyr::WaitSeconds reveal{2};
    co_await reveal;
    showResultPanel();
    EndPanel->child(2)->setActive(true);
    confeti->setActive(true);
    sixth_sense::hideForResult(*timer, *Choose, *text, difficulty);
}

wyr::Sequence SixthSenseII::FailPanel() {
    scenePanel(world()).collectedMoney = 0;
    wyr::tweenLocalY(revealWinner(), -400, 2);
    wyr::WaitSeconds reveal{2};
    co_await reveal;
    showResultPanel();
    sixth_sense::hideForResult(*timer, *Choose, *text, difficulty);
    // The title is replaced before makeEndGame is called on the panel.
    auto* title = endMiniGamePanel->child(0)->child(2)->child(0)->getComponent<wyr::Text>();
    if (!title) throw wyr::MissingReference("the end panel's title Text");
    title->text = "Fail!";
    auto* panel = endMiniGamePanel->getComponent<EndMiniGamePanel>();
    if (!panel) throw wyr::MissingReference("EndMiniGamePanel on endMiniGamePanel");
    panel->makeEndGame();
}

void SixthSenseII::Next() {
    world().loadScene(kQuestionScene);
}
