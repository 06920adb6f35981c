#pragma once
// The level caption and progress bar of a question scene.
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class LevelBar : public wyr::Component {
    WYR_CLASS(LevelBar)
public:
    wyr::Ref<wyr::Text> levelText;
    wyr::Ref<wyr::Image> progressImage;
    int questionPerLevel = 3;
    bool levelAchieved = false;

    void fakeStart();
    void PrepareLevelBar();
    void FillLevelBar(float fillSpeed);

protected:
    void start() override;
};
