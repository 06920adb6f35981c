// Log lines that can repeat without bound are limited, and the log file never grows past its
// limit: a flood costs a few lines and two bounded files.
#include "platform/engine/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace wyr {
namespace {

TEST(Log, LimitedLinesComeInABurstThenSayHowManyWereLeftOut) {
    log::resetLimits();
    LogCapture capture;
    for (int i = 0; i < 1000; ++i)
        log::limited(LogLevel::Error, "flood", "bad " + std::to_string(i));
    log::limited(LogLevel::Error, "other", "another kind passes");
    EXPECT_EQ(static_cast<int>(capture.lines().size()), log::kLimitBurst + 1);
    EXPECT_TRUE(capture.contains("another kind passes"));
    log::resetLimits();
    capture.clear();
    log::limited(LogLevel::Error, "flood", "after the pause");
    EXPECT_TRUE(capture.contains("after the pause"));
}

// A capture with a window keeps the latest lines only, however many come.
TEST(Log, CaptureWindowKeepsTheLatestLines) {
    LogCapture capture;
    log::info("before the window");
    capture.keepLast(3);
    for (int i = 0; i < 10000; ++i) log::info("line " + std::to_string(i));
    std::vector<LogLine> lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front().text, "line 9997");
    EXPECT_EQ(lines.back().text, "line 9999");
    EXPECT_FALSE(capture.contains("before the window"));
}

TEST(Log, FileRotatesAtItsLimit) {
    auto dir = std::filesystem::temp_directory_path() / ("wyr_log_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "wyr.log").string();
    log::setStderr(false);
    log::setFile(path, 4096);
    for (int i = 0; i < 2000; ++i) log::info(std::string(60, 'a' + i % 26));
    log::setFile("");
    log::setStderr(true);
    EXPECT_LE(std::filesystem::file_size(path), 4096u + 100);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), 4096u + 100);
    EXPECT_GT(std::filesystem::file_size(path + ".1"), 4000u);
    // Reopening a file already over the limit starts it again.
    {
        std::ofstream big(path, std::ios::trunc);
        big << std::string(10000, 'b');
    }
    log::setFile(path, 4096);
    log::info("fresh");
    log::setFile("");
    EXPECT_LT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wyr
