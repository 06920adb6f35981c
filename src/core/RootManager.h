#pragma once
// The run's persistent root: counts one launch in the answer statistics store, once per run.
// Place one in scene 0; later copies (a reloaded scene 0) remove themselves before they start.
#include "core/Singleton.h"

class RootManager : public Singleton2<RootManager> {
    WYR_CLASS(RootManager)

  protected:
    void start() override;
};
