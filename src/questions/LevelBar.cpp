/*
 * Shows the level number and the share of the level already answered, then moves the bar one
 * question further when an answer comes in. Both steps work from the stored question number, so
 * the fill must run while that number is still the answered question's.
 */
#include "questions/LevelBar.h"

#include <string>

#include "core/Prefs.h"
#include "core/SFXManager.h"
#include "platform/ui/ui_tweens.h"
#include "questions/LevelLength.h"
#include "questions/QuestionManager.h"
#include "ui/UIEffects.h"

WYR_METHODS(LevelBar, WYR_M(fakeStart), WYR_M(PrepareLevelBar))

void LevelBar::start() {
    fakeStart();
}

void LevelBar::fakeStart() {
    questionPerLevel = QuestionManager::Instance()->questionPerLevel;
    PrepareLevelBar();
}

int LevelBar::QuestionInLevel() const {
    return Prefs::GetInt("question") % PerLevel();
}

void LevelBar::PrepareLevelBar() {
    levelText->text = "LEVEL\n" + std::to_string(Prefs::GetInt("level"));
    // With 3 questions a level, question 5 gives 1 and the bar starts at 1/3; question 6 gives 2
    // and it starts at 2/3.
    const int k = answeredBefore(Prefs::GetInt("question"), PerLevel());
    progressImage->fillAmount = static_cast<float>(k) / static_cast<float>(PerLevel());
}

void LevelBar::FillLevelBar(float fillSpeed) {
    int r = QuestionInLevel();
    float end = 1;
    // With 3 a level, question 5 fills to 2/3. Question 6 leaves 0, which means a finished level,
    // so the bar goes to 1 and levelAchieved steers the next button to the level-end panel.
    if (r != 0) {
        end = static_cast<float>(r) / static_cast<float>(PerLevel());
    } else {
        levelAchieved = true;
        if (auto* pulse = gameObject().getComponent<ScaleUpDownUIEffect>())
            pulse->PlayScaleUpDownEffect(EffectFrequencyType::OnlyOnce);
        SFXManager::Instance()->PlaySoundEffect("Level_Up");
    }
    wyr::tweenFill(*progressImage, end, fillSpeed);
}
