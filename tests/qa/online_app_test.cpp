// The online services through the app binary: a level played to the map through the
// interstitial (tests/qa/level_end_interstitial.wyr) with the event log checked afterwards, and
// malformed tokens or ids switching one service off while the game plays on. Skipped when the
// binary has not been built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path();

using testsupport::Outcome;
using testsupport::run;

class OnlineAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wyr_ = fs::path(WYR_TEST_BINARY_DIR) / "wyr";
        if (!fs::exists(wyr_)) GTEST_SKIP() << "no app binary at " << wyr_;
        dir_ = fs::temp_directory_path() /
               ("wyr_online_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "docs");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    // Runs in the test's own directory, so a script's screenshot lands there too.
    Outcome app(const std::string& args, const std::string& env = {}) {
        return run("cd '" + dir_.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                   env + " '" + wyr_.string() + "' --data-dir '" + (dir_ / "data").string() + "' " +
                   args);
    }
    std::vector<json> events() const {
        std::vector<json> out;
        std::ifstream in(dir_ / "data" / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    static int count(const std::vector<json>& events, const std::string& service) {
        int n = 0;
        for (auto& e : events) n += e.value("service", "") == service;
        return n;
    }

    fs::path wyr_, dir_;
};

TEST_F(OnlineAppTest, LevelPlayedToTheMapThroughTheInterstitial) {
    Outcome r = app("--headless --scene 1 --seed 7 --size 450x975 --script '" +
                    (kSource / "tests/qa/level_end_interstitial.wyr").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"event\":\"done\",\"failed\":0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"ok\":false"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\"level\":\"error\""), std::string::npos) << r.output;
    EXPECT_GT(fs::file_size(dir_ / "docs" / "interstitial.png"), 1000u);

    // The moments of the level, in order, from the three services' lines.
    std::vector<std::string> got;
    for (const json& e : events()) {
        std::string service = e.value("service", ""), type = e.value("type", "");
        if (service == "analytics" && type == "progression")
            got.push_back(e.value("status", "") + " " + e.value("progression01", "") + " " +
                          e.value("progression02", ""));
        else if (service == "analytics" && type == "ad")
            got.push_back("ad " + e.value("action", "") + " " + e.value("adType", "") + " " +
                          e.value("network", "") + " " + e.value("placement", ""));
        else if (service == "ads" && e.value("format", "") == "interstitial" &&
                 (type == "show" || type == "dismiss"))
            got.push_back("interstitial " + type);
        else if (service == "attribution" && type == "event")
            got.push_back("token " + e.value("token", "") +
                          (e.contains("revenue")
                               ? " " + e["revenue"].dump() + " " + e.value("currency", "")
                               : ""));
    }
    // Question 1 is a drag-and-drop question: the slider scene prepares and reports it before it
    // hands it to scene 2, which reports it again.
    const std::vector<std::string> expected{
        "token qs0st3",
        "start Level 1 q 1",
        "token qs0st3",
        "start Level 1 q 1",
        "token qs0en4",
        "complete Level 1 q 1",
        "token qs0st3",
        "start Level 1 q 2",
        "token qs0en4",
        "complete Level 1 q 2",
        "token qs0st3",
        "start Level 1 q 3",
        "token qs0en4",
        "complete Level 1 q 3",
        "interstitial show",
        "token rv0in9 2.5 USD",
        "ad show interstitial house Interstitial",
        "interstitial dismiss",
    };
    EXPECT_EQ(got, expected);
}

struct OffCase {
    const char* name;
    std::string flags, env;
    const char* problem;
    const char* secret;      // the malformed value: never in the output
    const char* offService;  // no line of it in the event log
    const char* onService;   // still working
};
void PrintTo(const OffCase& c, std::ostream* os) {
    *os << c.name;
}

class ServiceOffTest : public OnlineAppTest, public ::testing::WithParamInterface<OffCase> {};

TEST_P(ServiceOffTest, MalformedSettingIsNamedAndTheGamePlaysOn) {
    const OffCase& c = GetParam();
    Outcome r = app("--headless --seconds 2 --scene 1 " + c.flags, c.env);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.problem), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(c.secret), std::string::npos) << r.output;
    auto log = events();
    EXPECT_EQ(count(log, c.offService), 0);
    EXPECT_GT(count(log, c.onService), 0);
    EXPECT_GT(count(log, "analytics"), 0);  // the question was shown and reported
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceOffTest,
    ::testing::Values(
        OffCase{"eventTokenByFlag", "--set attribution.tokens.startQuestion=Qs0St3", "",
                "Setting attribution.tokens.startQuestion is not a 6-character token of lower-case "
                "letters and digits; attribution is off",
                "Qs0St3", "attribution", "ads"},
        OffCase{
            "appIdByEnvironment", "", "WYR_ADS_APPLICATIONID=not-an-id-7f3a",
            "Setting ads.applicationId is not an id of 8-4-4-4-12 hexadecimal digits; ads are off",
            "not-an-id-7f3a", "ads", "attribution"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
