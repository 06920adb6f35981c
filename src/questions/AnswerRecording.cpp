/*
 * Carries one answer through to the saved progress. The question controller's answerTaken state is
 * the gate, so marking the question answered comes first, and the saved progress moves last. The
 * steps share no result; they meet only in the managers' state.
 */
#include "questions/AnswerRecording.h"

#include <string>

#include "core/Prefs.h"
#include "core/SaveLoadManager.h"
#include "online/VeskoManager.h"
#include "questions/LevelLength.h"
#include "questions/QuestionManager.h"
#include "ui/DecorativeEffects.h"

bool recordAnswer(wyr::World& world, std::string_view who, SideType side,
                  const std::function<void()>& beforeStore) {
    const std::string prefix = std::string(who) + " answer: ";
    QuestionManager* questions = QuestionManager::Instance();
    if (questions && questions->answerTaken()) {
        wyr::log::warning(std::string(who) +
                          ": the question is already answered; this answer is not recorded");
        return false;
    }
    wyr::World::guarded(prefix + "QuestionAnswered",
                        [] { QuestionManager::Instance()->QuestionAnswered(); });
    wyr::World::guarded(prefix + "vignette", [&world] {
        // A scene without the effect simply skips this step.
        if (auto* vignette = world.findObjectOfType<vignetteEffectScript>())
            vignette->vignetteFinishEffect();
    });
    // The default argument is an empty function, which would throw if called.
    if (beforeStore) wyr::World::guarded(prefix + "before the store", beforeStore);
    wyr::World::guarded(prefix + "statistics store",
                        [side] { VeskoManager::Instance()->SaveQuestionDataToDB(side); });
    wyr::World::guarded(prefix + "progress", [] {
        SaveLoadManager* progress = SaveLoadManager::Instance();
        Prefs::Batch step;  // a kill between the two would raise the level twice
        // The level rises where the bar fills: both count the controller's questions per level.
        const int perLevel = QuestionManager::Instance()->questionPerLevel;
        // Must read the stored number before QuestionAnswered moves it on: with 3 per level, a
        // stored 6 raises the level.
        if (completesLevel(Prefs::GetInt("question"), perLevel)) progress->LevelCompleted();
        progress->QuestionAnswered();
    });
    // Means the answer was accepted, even if a guarded step failed.
    return true;
}
