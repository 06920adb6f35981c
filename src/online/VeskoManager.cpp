#include "online/VeskoManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/SaveLoadManager.h"
#include "online/AnswerDisplay.h"

WYR_METHODS(VeskoManager, WYR_M(LoadQuestionDataFromDB), WYR_M(CalculateChoicePercentage),
            WYR_M(SaveUserInfoDataToDB))

namespace rdb = wyr::remote_db;

namespace {

// A question nobody has answered yet counts as 50 to 50.
constexpr std::int64_t kStartingWeight = 50;

std::string questionNode(int questionNo) {
    return "Question" + std::to_string(questionNo);
}

int toInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

template <class T>
void logFailure(const rdb::Task<T>& task) {
    wyr::log::error("Database Error: " + task.errorDescription());
}

// Atomic on the database: both sides exist afterwards, other children are left alone.
void countAnswer(const rdb::DatabaseReference& questions, int questionNo, SideType side) {
    const bool left = side == SideType::Left;
    std::vector<rdb::Increment> increments{{"left", kStartingWeight, left ? 1 : 0},
                                           {"right", kStartingWeight, left ? 0 : 1}};
    questions.child(questionNode(questionNo)).incrementChildrenAsync(increments);
}

void countLaunch(const rdb::DatabaseReference& userInfo) {
    std::vector<rdb::Increment> increments{{"logins", 0, 1}};
    userInfo.child("LoginCounter").incrementChildrenAsync(increments);
}

// What the launch counter needs, copied when it is started: the manager it came from may be
// destroyed by a scene load while the sequence waits on RootManager's object.
struct LaunchJob {
    std::string userInfoDBName;
    std::optional<rdb::DatabaseReference> userInfoDBRef;
    int numberOfLogins = 0;
    wyr::Ref<VeskoManager> manager;  // reads null once its object is gone
};

VeskoManager* alive(const wyr::Ref<VeskoManager>& ref) {
    VeskoManager* m = ref.get();
    return m && !m->gameObject().isDestroyed() ? m : nullptr;
}

wyr::Sequence countLaunchLater(LaunchJob job, float delayTime) {
    wyr::WaitSeconds delay{delayTime};
    co_await delay;
    wyr::NextFrame nextFrame;

    if (!job.userInfoDBRef)
        if (VeskoManager* m = alive(job.manager)) job.userInfoDBRef = m->userInfoDBRef;
    if (!job.userInfoDBRef) {
        // The manager had not connected (or is gone with its scene): connect for ourselves.
        rdb::Task<rdb::DependencyStatus> check = rdb::checkAndFixDependenciesAsync();
        while (!check.isCompleted()) co_await nextFrame;
        if (!check.isSucceeded() || check.result() != rdb::DependencyStatus::Available) {
            logFailure(check);
            co_return;
        }
        job.userInfoDBRef = rdb::Database::defaultInstance().getReference(job.userInfoDBName);
    }

    rdb::Task<rdb::DataSnapshot> read = job.userInfoDBRef->child("LoginCounter").getValueAsync();
    while (!read.isCompleted()) co_await nextFrame;
    if (!read.isSucceeded()) {
        logFailure(read);
        co_return;
    }
    if (std::optional<std::int64_t> logins = read.result().childValue("logins"))
        job.numberOfLogins = toInt(*logins);

    // SaveUserInfoDataToDB, on the copies.
    job.numberOfLogins = toInt(std::int64_t{job.numberOfLogins} + 1);
    countLaunch(*job.userInfoDBRef);
    if (VeskoManager* m = alive(job.manager)) m->numberOfLogins = job.numberOfLogins;
}

}  // namespace

void VeskoManager::start() {
    startSequence(Connect(), "Connect");
}

wyr::Sequence VeskoManager::Connect() {
    rdb::Task<rdb::DependencyStatus> check = rdb::checkAndFixDependenciesAsync();
    wyr::NextFrame nextFrame;
    while (!check.isCompleted()) co_await nextFrame;

    if (!check.isSucceeded() || check.result() != rdb::DependencyStatus::Available) {
        logFailure(check);
    } else {
        rdb::Database& db = rdb::Database::defaultInstance();
        questionDBRef = db.getReference(questionDBName);
        userInfoDBRef = db.getReference(userInfoDBName);
        wyr::log::info("init completed");
    }
    connecting_ = false;

    std::vector<PendingAnswer> pending = std::exchange(pendingAnswers_, {});
    if (questionDBRef && !pending.empty()) {
        for (const PendingAnswer& a : pending) countAnswer(*questionDBRef, a.questionNo, a.side);
        // Read back the question just answered, as an answer on a connected manager does.
        startSequence(ReadQuestion(pending.back().questionNo), "LoadQuestionDataFromDB");
    } else {
        startSequence("LoadQuestionDataFromDB");
    }
}

void VeskoManager::onDestroy() {
    if (pendingAnswers_.empty()) return;
    // The client runs requests in order behind its own connection, so these are written once
    // it connects, or fail with it; a scene change right after answering must not lose them.
    rdb::DatabaseReference questions =
        rdb::Database::defaultInstance().getReference(questionDBName);
    for (const PendingAnswer& a : std::exchange(pendingAnswers_, {}))
        countAnswer(questions, a.questionNo, a.side);
}

wyr::Sequence VeskoManager::LoadQuestionDataFromDB() {
    if (statisticSource == StatisticType::fake || !questionDBRef) return {};
    return ReadQuestion(SaveLoadManager::Instance()->questionNo);
}

wyr::Sequence VeskoManager::ReadQuestion(int questionNo) {
    rdb::Task<rdb::DataSnapshot> read =
        questionDBRef->child(questionNode(questionNo)).getValueAsync();
    wyr::NextFrame nextFrame;
    while (!read.isCompleted()) co_await nextFrame;
    if (!read.isSucceeded()) {
        logFailure(read);
        co_return;
    }
    // The client leaves out (and logs) stored values that are not integers: they count as absent.
    for (const rdb::DataSnapshot& child : read.result().children()) {
        if (!child.value()) continue;
        if (child.key() == "left") {
            numberOfLeftChoices = toInt(*child.value());
        } else if (child.key() == "right") {
            numberOfRightChoices = toInt(*child.value());
        }
    }
    CalculateChoicePercentage();
}

void VeskoManager::CalculateChoicePercentage() {
    const std::int64_t left = numberOfLeftChoices;
    const std::int64_t total = left + numberOfRightChoices;
    if (total == 0) {
        leftPercentage = 50;
        rightPercentage = 50;
        return;
    }
    // Clamped so a corrupt (negative) counter cannot show or pay more than 100 %.
    leftPercentage = static_cast<int>(std::clamp<std::int64_t>(left * 100 / total, 0, 100));
    rightPercentage = 100 - leftPercentage;
}

void VeskoManager::SaveQuestionDataToDB(SideType selectedSide) {
    if (statisticSource == StatisticType::fromVeskoDB) {
        // A shared counter may stand at the int limit (anyone with the player account can put
        // it there): add without wrapping.
        int& counter = selectedSide == SideType::Left ? numberOfLeftChoices : numberOfRightChoices;
        counter = toInt(std::int64_t{counter} + 1);
        if (questionDBRef) {
            countAnswer(*questionDBRef, SaveLoadManager::Instance()->questionNo, selectedSide);
            startSequence("LoadQuestionDataFromDB");
        } else if (connecting_) {
            pendingAnswers_.push_back({SaveLoadManager::Instance()->questionNo, selectedSide});
        }
        // Not connected: nothing is read or written, the display still shows.
    }
    if (AnswerDisplay* display = AnswerDisplay::find(world()))
        startSequence(display->ShowStatistic(selectedSide), "ShowStatistic");
}

wyr::Sequence VeskoManager::LoadUserInfoDataFromDB(float delayTime) {
    if (statisticSource == StatisticType::fake) return {};
    LaunchJob job;
    job.userInfoDBName = userInfoDBName;
    job.userInfoDBRef = userInfoDBRef;
    job.numberOfLogins = numberOfLogins;
    job.manager = this;
    return countLaunchLater(std::move(job), delayTime);
}

void VeskoManager::SaveUserInfoDataToDB() {
    if (statisticSource == StatisticType::fake) return;
    numberOfLogins = toInt(std::int64_t{numberOfLogins} + 1);
    if (userInfoDBRef) countLaunch(*userInfoDBRef);
}
