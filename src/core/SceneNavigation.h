#pragma once
// Scene navigation components bound to buttons, and the camera's aspect fix.
#include "core/Singleton.h"

class goToMapScript : public wyr::Component {
    WYR_CLASS(goToMapScript)
  public:
    void goToMap();
};

class MiniGameAPKManager : public Singleton<MiniGameAPKManager> {
    WYR_CLASS(MiniGameAPKManager)
  public:
    void NextMiniGame();
};

class Resulation : public wyr::Component {
    WYR_CLASS(Resulation)
  protected:
    void start() override;
};
