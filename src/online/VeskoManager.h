#pragma once
// Answer statistics store: per-question left/right counters and the launch counter in the
// shared database, and the shares computed from them.
//
// Scene wiring: one per scene that records answers, with statisticSource, questionDBName and
// userInfoDBName configured; the client (wyr::remote_db::configure) is set up by the app before.
// The scene's AnswerDisplay (the StatisticSlider, if any, active when the answer comes) is started
// on this object.
#include <optional>
#include <string>
#include <vector>

#include "core/SideType.h"
#include "core/Singleton.h"
#include "online/StatisticType.h"
#include "platform/remote_db/remote_db.h"

class VeskoManager : public Singleton<VeskoManager> {
    WYR_CLASS(VeskoManager)
  public:
    StatisticType statisticSource = StatisticType::fromVeskoDB;
    std::optional<wyr::remote_db::DatabaseReference> questionDBRef;
    std::optional<wyr::remote_db::DatabaseReference> userInfoDBRef;
    std::string questionDBName = "questions";
    std::string userInfoDBName = "userInfo";
    int numberOfLeftChoices = 50;
    int numberOfRightChoices = 50;
    int leftPercentage = 50;
    int rightPercentage = 50;
    int numberOfLogins = 0;

    void SaveQuestionDataToDB(SideType selectedSide);
    // Reads the current question's counters; an empty sequence while not connected or fake.
    wyr::Sequence LoadQuestionDataFromDB();
    void CalculateChoicePercentage();
    // Runs on another object (RootManager) across scene loads: carries what it needs by value
    // and never reaches back into this manager once it is gone.
    wyr::Sequence LoadUserInfoDataFromDB(float delayTime);
    void SaveUserInfoDataToDB();

  protected:
    void start() override;
    // Answers still held for the connection go to the client's queue, not down with the scene.
    void onDestroy() override;

  private:
    struct PendingAnswer {
        int questionNo;
        SideType side;
    };

    wyr::Sequence Connect();
    wyr::Sequence ReadQuestion(int questionNo);

    // True until the dependency check has decided; answers given meanwhile wait in
    // pendingAnswers_ so none is lost to a slow connection.
    bool connecting_ = true;
    std::vector<PendingAnswer> pendingAnswers_;
};
