// Reading the statistics setting and where the files go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/paths.h"
#include "platform/remote_db/backend.h"
#include "platform/remote_db/remote_db.h"

namespace wyr::remote_db {
namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Settings, ValidSettingsParse) {
    struct Case {
        std::string setting, where, user, password;
        int db;
    };
    const std::vector<Case> cases{
        {"sqlite", "/data/stats.sqlite", "", "", 0},
        {"sqlite:/tmp/x/other.db", "/tmp/x/other.db", "", "", 0},
        {"redis://127.0.0.1:6379", "127.0.0.1:6379", "", "", 0},
        {"redis://:pw@cache.local:6380/3", "cache.local:6380", "", "pw", 3},
        {"redis://wyr-player:p%40ss%3Aword@h:1", "h:1", "wyr-player", "p@ss:word", 0},
        {"redis://u:a@b@h:2", "h:2", "u", "a@b", 0},
        {"redis://[::1]:6379", "[::1]:6379", "", "", 0},
        {"redis://:pw@[2001:db8::7]:6380/2", "[2001:db8::7]:6380", "", "pw", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Settings s;
        s.stats = c.setting;
        s.dataDirectory = "/data";
        auto parsed = detail::parseConfig(s);
        ASSERT_TRUE(std::holds_alternative<detail::Config>(parsed))
            << std::get<std::string>(parsed);
        const auto& config = std::get<detail::Config>(parsed);
        EXPECT_EQ(config.where(), c.where);
        EXPECT_EQ(config.user, c.user);
        EXPECT_EQ(config.password, c.password);
        EXPECT_EQ(config.db, c.db);
    }
}

// A proxy logs in to its servers itself and has one database: a setting that says "proxy" and
// gives a user name or a database number is refused before anything is sent.
TEST(Settings, ProxySettingTakesAPasswordOnly) {
    EXPECT_EQ(parseRedisProxy("auto"), RedisProxy::Detect);
    EXPECT_EQ(parseRedisProxy("true"), RedisProxy::Yes);
    EXPECT_EQ(parseRedisProxy("false"), RedisProxy::No);
    EXPECT_EQ(parseRedisProxy("yes"), std::nullopt);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"redis://:pw@127.0.0.1:22121", ""},
        {"redis://wyr-player:pw@127.0.0.1:22121", "a proxy takes a password only"},
        {"redis://:pw@127.0.0.1:22121/2", "a proxy has no database numbers"},
    };
    for (const auto& [setting, why] : cases) {
        SCOPED_TRACE(setting);
        Settings s;
        s.stats = setting;
        s.redisProxy = RedisProxy::Yes;
        auto problem = validateSettings(s);
        if (why.empty()) {
            EXPECT_EQ(problem, std::nullopt);
        } else {
            EXPECT_NE(problem.value_or("").find(why), std::string::npos) << problem.value_or("");
        }
        s.redisProxy = RedisProxy::Detect;
        EXPECT_EQ(validateSettings(s), std::nullopt);
    }
}

TEST(Settings, RedactionHidesOnlyThePassword) {
    EXPECT_EQ(redactedSetting("redis://u:secret@h:1/2"), "redis://u:***@h:1/2");
    EXPECT_EQ(redactedSetting("redis://:secret@h:1"), "redis://:***@h:1");
    EXPECT_EQ(redactedSetting("redis://secret@h:1"), "redis://***@h:1");
    EXPECT_EQ(redactedSetting("redis://u:se@cret@h:1"), "redis://u:***@h:1");
    EXPECT_EQ(redactedSetting("redis://h:1"), "redis://h:1");
    EXPECT_EQ(redactedSetting("sqlite:/a/b"), "sqlite:/a/b");
}

TEST(Settings, PrecedenceOfFlagEnvironmentAndDefault) {
    {
        EnvVar stats("WYR_STATS", "redis://h:1");
        EXPECT_EQ(statsSetting("sqlite:/x"), "sqlite:/x");
        EXPECT_EQ(statsSetting(""), "redis://h:1");
    }
    {
        EnvVar stats("WYR_STATS", nullptr);
        EXPECT_EQ(statsSetting(""), "sqlite");
    }
    EnvVar home("HOME", "/home/p");
    EnvVar data("WYR_DATA_DIR", "/env/data");
    EnvVar xdg("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(dataDirectory("/flag"), "/flag");
    EXPECT_EQ(dataDirectory(""), "/env/data");
    {
        EnvVar noData("WYR_DATA_DIR", nullptr);
        EXPECT_EQ(dataDirectory(""), "/xdg/wyr");
        EnvVar relative("XDG_DATA_HOME", "rel");  // XDG ignores relative values
        EXPECT_EQ(dataDirectory(""), "/home/p/.local/share/wyr");
        EnvVar none("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(dataDirectory(""), "/home/p/.local/share/wyr");
    }
}

TEST(DefaultInstance, ConfigureShutdownAndCancel) {
    auto dir = std::filesystem::temp_directory_path() / ("wyr_default_" + std::to_string(getpid()));
    Settings s;
    s.stats = "sqlite:" + (dir / "stats.sqlite").string();
    EXPECT_EQ(configure(s), std::nullopt);
    auto check = checkAndFixDependenciesAsync();
    ASSERT_TRUE(check.wait(std::chrono::seconds(10)));
    EXPECT_EQ(check.result(), DependencyStatus::Available);
    auto ref = Database::defaultInstance().getReference("userInfo").child("LoginCounter");
    auto launch = ref.incrementChildrenAsync({{"logins", 0, 1}});
    shutdown();  // finishes what is queued
    EXPECT_TRUE(launch.isSucceeded()) << launch.errorDescription();
    auto late = ref.getValueAsync();
    EXPECT_TRUE(late.isCanceled());
    EXPECT_FALSE(late.errorDescription().empty());

    Settings bad;
    bad.stats = "redis://:pw@h";
    auto problem = configure(bad);
    ASSERT_TRUE(problem.has_value());
    auto badCheck = checkAndFixDependenciesAsync();
    ASSERT_TRUE(badCheck.wait(std::chrono::seconds(10)));
    EXPECT_EQ(badCheck.result(), DependencyStatus::UnavailableInvalid);
    EXPECT_EQ(badCheck.errorDescription(), *problem);
    shutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wyr::remote_db
