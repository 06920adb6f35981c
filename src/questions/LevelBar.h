#pragma once
// The level caption and progress bar of a question scene.
//
// Wiring (scene builder): sits on the bar object, which the question controller names `levelBar`
// and which also carries a ScaleUpDownUIEffect (pulsed once at a level end). progressImage is an
// Image with a fill method; levelText is the caption label.
#include "platform/engine/world.h"
#include "platform/ui/ui.h"
#include "questions/LevelLength.h"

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

  private:
    // q mod n for the stored question number q; n below 1 counts as 1.
    int QuestionInLevel() const;
    int PerLevel() const { return questionsPerLevel(questionPerLevel); }
};
