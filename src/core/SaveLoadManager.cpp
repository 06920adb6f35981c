#include "core/SaveLoadManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/Prefs.h"
#include "questions/QuestionManager.h"

WYR_METHODS(SaveLoadManager, WYR_M(LoadLevelData), WYR_M(LoadSoundData), WYR_M(LoadMoneyData),
            WYR_M(LevelCompleted), WYR_M(QuestionAnswered), WYR_M(ResetQuestionData))

void SaveLoadManager::wake() {
    LoadLevelData();
    LoadSoundData();
    LoadMoneyData();
}

void SaveLoadManager::LoadLevelData() {
    if (Prefs::HasKey("level") && Prefs::HasKey("question")) {
        levelNo = Prefs::GetInt("level");
        questionNo = Prefs::GetInt("question");
    } else {
        // The pair is created as a group: a lone surviving member is overwritten too.
        levelNo = 1;
        questionNo = 1;
        Prefs::Batch batch;
        Prefs::SetInt("level", 1);
        Prefs::SetInt("question", 1);
    }
}

void SaveLoadManager::LoadSoundData() {
    if (Prefs::HasKey("sound") && Prefs::HasKey("haptic") && Prefs::HasKey("music")) {
        soundState = Prefs::GetString("sound");
        hapticState = Prefs::GetString("haptic");
        musicState = Prefs::GetString("music");
    } else {
        soundState = "sound opened";
        hapticState = "haptic opened";
        musicState = "music opened";
        Prefs::Batch batch;
        Prefs::SetString("sound", soundState);
        Prefs::SetString("haptic", hapticState);
        Prefs::SetString("music", musicState);
    }
}

void SaveLoadManager::LoadMoneyData() {
    if (Prefs::HasKey("money")) {
        collectedMoney = Prefs::GetInt("money");
    } else {
        collectedMoney = 0;
        Prefs::SetInt("money", 0);
    }
}

void SaveLoadManager::LevelCompleted() {
    levelNo += 1;
    Prefs::SetInt("level", levelNo);
}

void SaveLoadManager::QuestionAnswered() {
    questionNo += 1;
    Prefs::SetInt("question", questionNo);
}

bool SaveLoadManager::AllQuestionsAnswered() {
    // Past the last question, not at it: the last one is asked too, so a catalogue of whole
    // levels ends on a level end and the numbering restarts with the next level.
    return Prefs::GetInt("question") >
           static_cast<int>(QuestionManager::Instance()->questions.size());
}

void SaveLoadManager::ResetQuestionData() {
    questionNo = 1;
    Prefs::SetInt("question", 1);
}

bool SaveLoadManager::GetSoundState() {
    return Prefs::GetString("sound") == "sound opened";
}
bool SaveLoadManager::GetHapticState() {
    return Prefs::GetString("haptic") == "haptic opened";
}
bool SaveLoadManager::GetMusicState() {
    return Prefs::GetString("music") == "music opened";
}

void SaveLoadManager::SoundStateChanged(bool on) {
    Prefs::SetString("sound", on ? "sound opened" : "sound closed");
}

void SaveLoadManager::HapticStateChanged(bool on) {
    Prefs::SetString("haptic", on ? "haptic opened" : "haptic closed");
}

void SaveLoadManager::MusicStateChanged(bool on) {
    Prefs::SetString("music", on ? "music opened" : "music closed");
}

namespace {

// Sums in 64 bits, kept in the int the store holds: a balance near the limit stays there instead
// of wrapping to a negative one.
int clampedSum(int a, std::int64_t b) {
    return static_cast<int>(std::clamp<std::int64_t>(
        std::int64_t{a} + b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void SaveLoadManager::MoneyCollected(int moneyValue) {
    collectedMoney = clampedSum(collectedMoney, moneyValue);
    Prefs::SetInt("money", collectedMoney);
}

void SaveLoadManager::SpentMoney(int moneyValue) {
    collectedMoney = clampedSum(collectedMoney, -std::int64_t{moneyValue});
    Prefs::SetInt("money", collectedMoney);
}
