#pragma once
// The sixth-sense game that pays: two to five cards, ten seconds to pick, then the draw (one in
// the number of cards). A hit reveals the card and offers the fortune cookie, which opens the
// shared end panel with 100 coins; a miss opens the end panel at once with 0 and "Fail!".
//
// Wiring (scene builder):
//   moneyText - the coin label; timer, Choose, text - countdown, prompt, further instruction.
//   difficulty - carries the badge Image; difficulties[m - 1] is the picture for m cards.
//   EndPanel - the result panel, hidden: FIRST CHILD a Text (emptied), THIRD CHILD the Cookie.
//   TutorialPanel - carries a FadeGroup; confeti - shown on a hit.
//   circlesArray / circlesArrayG - the five cards (CircleNo i at i) and their objects, built
//   hidden; endMiniGamePanel - the root of the scene's EndMiniGamePanel.
#include <string>
#include <vector>

#include "minigames/sixth_sense/SixthSenseClickII.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class SixthSenseII : public wyr::Component {
    WYR_CLASS(SixthSenseII)
  public:
    wyr::Ref<SixthSenseClickII> sixthSenseClickII;
    std::vector<std::string> difficulties;
    wyr::Ref<wyr::Text> moneyText;
    wyr::Ref<wyr::Text> timer;
    wyr::Ref<wyr::Text> Choose;
    wyr::Ref<wyr::Text> text;
    wyr::ObjectHandle difficulty;
    float timerC = 10;
    int x = 0;
    int m = 0;
    bool timerB = true;
    bool CircleSelected = false;
    wyr::ObjectHandle EndPanel;
    wyr::ObjectHandle TutorialPanel;
    wyr::ObjectHandle confeti;
    std::vector<wyr::Ref<SixthSenseClickII>> circlesArray;
    std::vector<wyr::ObjectHandle> circlesArrayG;
    wyr::ObjectHandle endMiniGamePanel;

    void ActiveCards();
    void DifficultyImage();
    void Shake();
    void Timer();
    void Circles();
    wyr::Sequence ShowT();
    wyr::Sequence SuccessPanel();
    wyr::Sequence FailPanel();
    void Next();

  protected:
    void start() override;
    void update() override;

  private:
    wyr::GameObject& revealWinner();
    void showResultPanel();
};
