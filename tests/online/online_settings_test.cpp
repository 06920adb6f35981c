// The online services' settings: the layers, the token and id checks made at start-up (the
// setting is named, its value never shown) and the house network's tuning.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "online/OnlineSettings.h"
#include "platform/engine/log.h"

namespace {

namespace fs = std::filesystem;

// Loads settings in layers and checks what comes out: the problem lists for tokens and ids, and
// the typed values handed to the house ad network and the statistics client. The layers are a
// wyr.json in a directory, WYR_ environment variables and key=value flags, over the shipped
// defaults. Unusable input falls back to a default and is reported as an error line, so a
// LogCapture has to exist before the call whose lines are counted. Tests that need a settings file
// work in a temporary directory, which is removed with its contents when the object goes out of
// scope.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/wyr-online-settings-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Each contested key gets a different value in each layer that sets it, so the result tells which
// layer won: ecpm is 4 in the file and 6 in the environment, and 6 is expected.
TEST(OnlineSettings, LayersFileEnvironmentAndFlagsOverTheShippedDefaults) {
    TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir.path / "wyr.json")
        << R"({"ads": {"devMode": true, "house": {"ecpm": 4}}, "attribution": {"environment": "sandbox"}})";
    // The variable name is the key in capitals with dots turned into underscores. The capitals
    // lose the case of remoteConfig, yet the value must still arrive under that exact key.
    setenv("WYR_ADS_HOUSE_ECPM", "6", 1);
    setenv("WYR_ADS_REMOTECONFIG", "/elsewhere/remote.json", 1);
    wyr::LogCapture log;
    wyr::Settings s =
        online::loadSettings(dir.path.string(), {"attribution.environment=production", "broken"});
    // Removed before any check, because the environment is shared by the tests that run later in
    // this process.
    unsetenv("WYR_ADS_HOUSE_ECPM");
    unsetenv("WYR_ADS_REMOTECONFIG");
    EXPECT_EQ(s.get("attribution.appToken"), "wyrapp0token");   // shipped
    EXPECT_TRUE(s.getBool("ads.devMode"));                      // file
    EXPECT_EQ(s.getDouble("ads.house.ecpm"), 6);                // environment over file
    EXPECT_EQ(s.get("attribution.environment"), "production");  // flag over file
    EXPECT_EQ(s.get("ads.remoteConfig"), "/elsewhere/remote.json");
    // The flag "broken" has no equals sign. It is reported without being quoted, and the valid
    // flag beside it still applies.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"--set needs key=value; one flag is ignored"});
}

// The cases below depend on this: they change one setting and expect exactly one problem, which
// holds only while the shipped values raise none.
TEST(OnlineSettings, ShippedSettingsPassTheChecks) {
    wyr::Settings s = online::loadSettings("");
    EXPECT_TRUE(online::attributionSettingProblems(s).empty());
    EXPECT_TRUE(online::adSettingProblems(s).empty());
}

struct BadCase {
    const char* name;
    const char* key;
    const char* value;
    const char* problem;  // the whole line
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadSettingTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSettingTest, NamesTheSettingWithoutItsValue) {
    const BadCase& c = GetParam();
    wyr::Settings s = online::loadSettings("");
    s.set(c.key, c.value);
    // Each checker covers its own group of settings, so the key's prefix decides which one to ask.
    auto problems = std::string(c.key).starts_with("ads.") ? online::adSettingProblems(s)
                                                           : online::attributionSettingProblems(s);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], c.problem);
    // The line may end up in a log, so the rejected value must not occur anywhere in it.
    EXPECT_EQ(problems[0].find(c.value), std::string::npos);
}

// Each value breaks one rule: letter case, length (7 characters instead of 12, or 7 instead of 6),
// uniqueness, a final z that is no hexadecimal digit, and 32 digits without dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettingTest,
    ::testing::Values(
        BadCase{"appTokenUpperCase", "attribution.appToken", "WYRAPP0TOKEN",
                "Setting attribution.appToken is not a 12-character token of lower-case letters "
                "and digits"},
        BadCase{"appTokenShort", "attribution.appToken", "wyrapp0",
                "Setting attribution.appToken is not a 12-character token of lower-case letters "
                "and digits"},
        BadCase{"eventTokenLong", "attribution.tokens.endQuestion", "qs0en4x",
                "Setting attribution.tokens.endQuestion is not a 6-character token of lower-case "
                "letters "
                "and digits"},
        BadCase{"eventTokenRepeated", "attribution.tokens.adSkinRevenue", "rv0bxa",
                "Setting attribution.tokens.adSkinRevenue repeats the token of "
                "attribution.tokens.adBoxRevenue"},
        BadCase{"zoneIdNotHex", "ads.rewardedZoneId", "00000000-0000-4000-8000-00000000c00z",
                "Setting ads.rewardedZoneId is not an id of 8-4-4-4-12 hexadecimal digits"},
        BadCase{"appIdMissingDashes", "ads.applicationId", "000000000000400080000000000000a001",
                "Setting ads.applicationId is not an id of 8-4-4-4-12 hexadecimal digits"}),
    [](const auto& info) { return info.param.name; });

TEST(OnlineSettings, HouseNetworkTuningAndRemoteConfigPath) {
    wyr::Settings s = online::loadSettings("");
    s.set("ads.house.fillRate", "1.5");  // clamped to a share
    s.set("ads.house.fillDelay", "-1");  // not a delay: the default stays
    s.set("ads.house.rewardedSeconds", "two");
    s.set("ads.house.interstitialCountdown", "1");
    auto h = online::houseAdSettings(s, "/data");
    EXPECT_EQ(h.fillRate, 1.0);
    EXPECT_EQ(h.fillDelay, 0.5);
    EXPECT_EQ(h.rewardedSeconds, 5);
    EXPECT_EQ(h.interstitialCountdown, 1);
    EXPECT_EQ(h.ecpm, 2.5);
    // With no path configured, the file is looked for in the directory passed in; a configured
    // path, as set next, replaces the whole path and ignores that directory.
    EXPECT_EQ(h.remoteConfigPath, "/data/remote-config.json");
    s.set("ads.remoteConfig", "/etc/wyr/remote.json");
    EXPECT_EQ(online::houseAdSettings(s, "/data").remoteConfigPath, "/etc/wyr/remote.json");
}

// Numbers that are no number, not finite or out of reason are one line naming the setting and
// the default, never a countdown of inf.
TEST(OnlineSettings, NumericSettingsAreRangeChecked) {
    wyr::Settings s = online::loadSettings("");
    // The usual number parsers accept inf, nan and 1e9, so a check that the text parses would let
    // them through; only the range check stops them. "soon" fails as a number.
    const struct {
        const char* key;
        const char* value;
    } bad[] = {{"ads.house.interstitialCountdown", "inf"},
               {"ads.house.rewardedSeconds", "nan"},
               {"ads.house.fillDelay", "1e9"},
               {"ads.house.ecpm", "-1"},
               {"ads.house.fillRate", "2"},
               {"redisCommandTimeoutMs", "0"},
               {"redisConnectTimeoutMs", "1e12"},
               {"sqliteBusyTimeoutMs", "soon"}};
    for (const auto& b : bad) s.set(b.key, b.value);
    wyr::LogCapture cap;
    auto h = online::houseAdSettings(s, "/data");
    wyr::remote_db::Settings db;
    // The table mixes ad and statistics settings, so both conversions must run before the error
    // lines are counted.
    online::statisticsSettings(s, db);
    EXPECT_EQ(h.interstitialCountdown, 3);
    EXPECT_EQ(h.rewardedSeconds, 5);
    EXPECT_EQ(h.fillDelay, 0.5);
    EXPECT_EQ(h.ecpm, 2.5);
    EXPECT_EQ(h.fillRate, 1.0);
    // Compared with a freshly built Settings instead of literal numbers, so the test holds when
    // those defaults change.
    const wyr::remote_db::Settings defaults;
    EXPECT_EQ(db.commandTimeoutMs, defaults.commandTimeoutMs);
    EXPECT_EQ(db.connectTimeoutMs, defaults.connectTimeoutMs);
    EXPECT_EQ(db.busyTimeoutMs, defaults.busyTimeoutMs);
    // One line per bad entry, neither repeated nor merged.
    ASSERT_EQ(cap.errors().size(), std::size(bad));
    for (const auto& b : bad) {
        SCOPED_TRACE(b.key);
        EXPECT_TRUE(cap.containsPrefix(std::string("Setting ") + b.key + " is not a number from"));
    }
}

// Every statistics setting the README documents can be set.
TEST(OnlineSettings, StatisticsClientSettings) {
    wyr::Settings s = online::loadSettings(
        "", {"stats=redis://h:1", "redisSkipSeenDefaults=false", "redisIncrement=function",
             "redisCommandTimeoutMs=750", "sqliteBusyTimeoutMs=100"});
    wyr::remote_db::Settings db;
    wyr::LogCapture cap;
    online::statisticsSettings(s, db);
    EXPECT_EQ(db.stats, "redis://h:1");
    EXPECT_FALSE(db.redisSkipSeenDefaults);
    EXPECT_EQ(db.redisIncrement, wyr::remote_db::RedisIncrement::Function);
    EXPECT_EQ(db.commandTimeoutMs, 750);
    EXPECT_EQ(db.busyTimeoutMs, 100);
    EXPECT_TRUE(cap.errors().empty());
    s.set("redisSkipSeenDefaults", "maybe");
    s.set("redisIncrement", "lua");
    // A fresh object is needed here: db already holds false and Function, which would hide whether
    // a bad value leaves the defaults in place.
    wyr::remote_db::Settings again;
    online::statisticsSettings(s, again);
    EXPECT_TRUE(again.redisSkipSeenDefaults);
    EXPECT_EQ(again.redisIncrement, wyr::remote_db::RedisIncrement::Pipeline);
    // The same capture was empty above, so these two lines belong to the two bad values.
    EXPECT_EQ(cap.errors().size(), 2u);
}

// A settings file that is a directory, absurdly nested or not JSON: one line naming it, the
// other layers still apply, and nothing aborts.
TEST(OnlineSettings, UnusableSettingsFilesAreOneLineEach) {
    TempDir dir;
    wyr::LogCapture cap;
    fs::create_directory(dir.path / "wyr.json");
    wyr::Settings s = online::loadSettings(dir.path.string());
    // A value from the shipped layer shows that loading went on after the file was rejected.
    EXPECT_EQ(s.get("stats"), "sqlite");
    ASSERT_EQ(cap.errors().size(), 1u);
    EXPECT_EQ(cap.errors()[0], "Settings file " + (dir.path / "wyr.json").string() +
                                   " is not a regular file; it is ignored");
    fs::remove(dir.path / "wyr.json");
    // The brackets balance, so this is valid JSON and depth is the only ground for rejecting it.
    std::ofstream(dir.path / "wyr.json") << std::string(10000, '[') + std::string(10000, ']');
    cap.clear();
    online::loadSettings(dir.path.string());
    ASSERT_EQ(cap.errors().size(), 1u);
    EXPECT_NE(cap.errors()[0].find("nests deeper than 32 levels"), std::string::npos);
    {
        // The same depth built from objects, again well formed. The enclosing block closes the
        // stream, so the file is complete before it is read.
        std::ofstream deep(dir.path / "wyr.json");
        for (int i = 0; i < 10000; ++i) deep << "{\"a\":";
        deep << "1";
        for (int i = 0; i < 10000; ++i) deep << "}";
    }
    cap.clear();
    online::loadSettings(dir.path.string());
    ASSERT_EQ(cap.errors().size(), 1u);
    EXPECT_NE(cap.errors()[0].find("nests deeper than 32 levels"), std::string::npos);
}

}  // namespace
