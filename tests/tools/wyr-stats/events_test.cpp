// wyr-stats events over a hand-written event log: the counts, revenue grouped by the kind its
// token stands for (tokens from the data directory's settings too), and unreadable lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Fixes the name prefix so that a test can declare a directory without arguments; the base still
// creates and removes it.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("wyr-stats-events") {}
};

struct Result {
    int status;
    std::string out;
};

// The arguments reach the shell unquoted, and the output includes stderr, so error messages can be
// checked the same way as the report.
Result run(const std::string& args) {
    testsupport::Outcome o =
        testsupport::run(std::string(WYR_TEST_BINARY_DIR) + "/wyr-stats " + args);
    return {o.status, o.output};
}

bool hasLine(const std::string& out, const std::string& label, const std::string& value) {
    // The report pads labels to 28 columns: "questions started" has 17 characters, so 11 spaces
    // follow. The length test keeps the unsigned subtraction from wrapping on a longer label.
    std::string want = label + std::string(label.size() < 28 ? 28 - label.size() : 0, ' ');
    size_t at = out.find(want);
    if (at == std::string::npos) return false;
    size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    // Compares everything after the last space, so an expected "2" does not match a reported "12".
    return line.substr(line.find_last_of(' ') + 1) == value;
}

TEST(StatsEvents, SummarisesProgressionAdsAndRevenueByKind) {
    TempDir dir;
    // A token of the data directory's own settings counts as the kind of its role.
    std::ofstream(dir.path / "wyr.json")
        << R"({"attribution": {"tokens": {"adBoxRevenue": "box777"}}})";
    // The stream is a temporary that closes at the end of this statement, so the whole log is on
    // disk before the tool runs.
    std::ofstream(dir.path / "events.jsonl")
        << R"({"service":"analytics","type":"init","session":"a"}
{"service":"analytics","type":"progression","status":"start","progression01":"Level 1","progression02":"q 1","session":"a"}
{"service":"analytics","type":"progression","status":"complete","progression01":"Level 1","progression02":"q 1","session":"a"}
{"service":"analytics","type":"progression","status":"start","progression01":"Level 1","progression02":"q 2","session":"b"}
{"service":"analytics","type":"progression","status":"start","progression01":"Minigame","session":"b"}
{"service":"analytics","type":"progression","status":"complete","progression01":"Minigame","session":"b"}
{"service":"ads","type":"show","format":"interstitial","session":"b"}
{"service":"ads","type":"show","format":"interstitial","session":"b"}
{"service":"ads","type":"show","format":"rewarded","tag":"contentUnlock","session":"b"}
{"service":"ads","type":"complete","format":"rewarded","tag":"contentUnlock","session":"b"}
{"service":"attribution","type":"event","token":"rv0in9","revenue":2.5,"currency":"USD","session":"b"}
{"service":"attribution","type":"event","token":"rv0in9","revenue":2.5,"currency":"USD","session":"b"}
{"service":"attribution","type":"event","token":"rv0eg8","revenue":0.0025,"currency":"USD","session":"b"}
{"service":"attribution","type":"event","token":"box777","revenue":1,"currency":"USD","session":"b"}
{"service":"attribution","type":"event","token":"qs0st3","session":"b"}
not json
)";
    Result r = run("events --data-dir " + dir.path.string());
    ASSERT_EQ(r.status, 0) << r.out;
    // Six analytics, four ads and five attribution lines make 15; the unreadable last line is not
    // among them. The sessions are "a" and "b".
    EXPECT_NE(r.out.find("(15 events, 2 sessions)"), std::string::npos) << r.out;
    // Questions 1 and 2 start but only question 1 completes. The "Minigame" entries are counted
    // apart, in the mini-game lines.
    EXPECT_TRUE(hasLine(r.out, "questions started", "2")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "questions completed", "1")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "mini-games started", "1")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "mini-games completed", "1")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "interstitials shown", "2")) << r.out;
    // The rewarded video has both a show and a complete line, yet counts once here.
    EXPECT_TRUE(hasLine(r.out, "rewarded videos completed", "1")) << r.out;
    // Two events of 2.5 under the same token add up to 5.
    EXPECT_NE(r.out.find("interstitial                   5.000000  (2 events)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("rewarded video                 0.002500  (1 events)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("box video                      1.000000  (1 events)"), std::string::npos)
        << r.out;
    // 5 + 0.0025 + 1 = 6.0025; the "qs0st3" event carries no revenue and adds nothing.
    EXPECT_NE(r.out.find("total                          6.002500"), std::string::npos) << r.out;
    // A bad line is reported but does not fail the run: the status checked above is still 0.
    EXPECT_NE(r.out.find("skipped 1 unreadable lines"), std::string::npos) << r.out;
}

TEST(StatsEvents, MissingLogIsAnError) {
    TempDir dir;
    // The directory exists but is empty, so the failure comes from the absent log alone.
    Result r = run("events --data-dir " + dir.path.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no event log at " + dir.path.string() + "/events.jsonl"),
              std::string::npos);
}

}  // namespace
