#pragma once
// The engine log: plain, warning and error lines to stderr and an optional file, with a capture
// that tests use to assert on exact texts. Safe to call from any thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wyr {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// Also append every line to this file (empty path: stop). Failure to open is reported once.
// A file that grows past maxBytes is renamed to path + ".1" (replacing an older one) and started
// again, so a flood of lines costs at most twice that on disk.
constexpr std::size_t kDefaultMaxFileBytes = 8u << 20;
void setFile(const std::string& path, std::size_t maxBytes = kDefaultMaxFileBytes);
// A line that can repeat without bound (a failing server, a flood of bad values): lines of one
// `kind` pass in a burst of kLimitBurst, then one per kLimitSeconds; the next line let through
// says how many were left out.
constexpr int kLimitBurst = 10;
constexpr double kLimitSeconds = 6.0;
void limited(LogLevel level, std::string_view kind, std::string_view text);
// Forgets the limits (tests that count limited lines start clean).
void resetLimits();
// Silence stderr (scripted runs print their own JSON lines).
void setStderr(bool on);
// Extra sink called for every line (the QA runner forwards lines as JSON).
using Sink = std::function<void(const LogLine&)>;
int addSink(Sink sink);
void removeSink(int id);

}  // namespace log

// Records every line while alive (or, after keepLast, a window of the latest); nesting is allowed.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(std::string_view text) const;          // a line equal to text
    bool containsPrefix(std::string_view prefix) const;  // a line starting with prefix
    int count(std::string_view text) const;
    std::vector<std::string> errors() const;
    void clear();
    // Keeps only the latest n lines from now on (long scripted runs), 0: every line.
    void keepLast(size_t n);

  private:
    int sinkId_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wyr
