#pragma once
// Answer statistics store: per-question left/right counters and the launch counter in the
// shared database, and the shares computed from them.
#include <string>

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
    wyr::Sequence LoadQuestionDataFromDB();
    void CalculateChoicePercentage();
    // Runs on another object (RootManager) across scene loads: carries what it needs by value.
    wyr::Sequence LoadUserInfoDataFromDB(float delayTime);
    void SaveUserInfoDataToDB();

protected:
    void start() override;
};
