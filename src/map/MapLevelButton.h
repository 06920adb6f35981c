#pragma once
// One button of the level map, for a level or for a mini-game, with its three looks (locked,
// current, completed) and the unlock animation.
//
// Scene wiring (the button's own object):
//   a wyr::Button whose onClick is bound to "GoToLevel"; this component switches its interactable.
//   currentMode   - the current look; its FIRST CHILD is the highlight only the current button
//   shows. fillImage     - carries a wyr::Image (filled); its fill amount is the share of the level
//   done. completedMode, lockedMode, openEffect - plain looks shown and hidden by activation.
//   lockImage (level buttons) / lockImageStar (mini-game buttons) - the lock symbols.
//   connectedMiniGame - on a level button: the mini-game button to finish first (may be empty).
//   Mini-game buttons: isMiniGame, exactly one of miniGameOne/Two/Three (scene 4/5/6),
//   miniGameIndex N (saved as "mg" + N) and miniGameEnumNo; they are not in
//   MapManager.levelButtons.
#include "platform/engine/world.h"

class MapLevelButton : public wyr::Component {
    WYR_CLASS(MapLevelButton)
  public:
    wyr::ObjectHandle currentMode;
    wyr::ObjectHandle fillImage;
    wyr::ObjectHandle completedMode;
    wyr::ObjectHandle lockedMode;
    wyr::ObjectHandle lockImage;
    wyr::ObjectHandle lockImageStar;
    wyr::ObjectHandle openEffect;
    wyr::Ref<MapLevelButton> connectedMiniGame;
    bool isMiniGame = false;
    bool miniGameOne = false;
    bool miniGameTwo = false;
    bool miniGameThree = false;
    int miniGameIndex = 0;
    bool miniGameCompleted = false;
    int miniGameEnumNo = 0;

    void CompletedLevelMode();
    void CurrentLevelMode();
    void UncompletedLevelMode();
    void GoToLevel();
    int miniGameScene() const;  // the scene GoToLevel opens for a mini-game button, else -1
    void openMiniGameButton();
    wyr::Sequence currentModeWait();
    wyr::Sequence unlockPhase();

  protected:
    void start() override;

  private:
    void setInteractable(bool on);
    wyr::Sequence tappableAgain();
};
