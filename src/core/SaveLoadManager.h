#pragma once
// Saved progress of the scene: level, question number, coins and the three on/off settings,
// mirrored from the key-value store and written through on every change.
#include <string>

#include "core/Singleton.h"

class SaveLoadManager : public Singleton<SaveLoadManager> {
    WYR_CLASS(SaveLoadManager)
  public:
    int levelNo = 0;
    int questionNo = 0;
    std::string soundState;
    std::string hapticState;
    std::string musicState;
    int collectedMoney = 0;

    void LoadLevelData();
    void LoadSoundData();
    void LoadMoneyData();
    void LevelCompleted();
    void QuestionAnswered();
    bool AllQuestionsAnswered();
    void ResetQuestionData();
    bool GetSoundState();
    bool GetHapticState();
    bool GetMusicState();
    void SoundStateChanged(bool soundState);
    void HapticStateChanged(bool hapticState);
    void MusicStateChanged(bool musicState);
    void MoneyCollected(int moneyValue);
    void SpentMoney(int moneyValue);

  protected:
    // Replaces the base's wake: no registration, no duplicate removal; Instance finds the object.
    void wake() override;
};
