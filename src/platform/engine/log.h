#pragma once
// The engine log: plain, warning and error lines to stderr and an optional file, with a capture
// that tests use to assert on exact texts. Safe to call from any thread.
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
void setFile(const std::string& path);
// Silence stderr (scripted runs print their own JSON lines).
void setStderr(bool on);
// Extra sink called for every line (the QA runner forwards lines as JSON).
using Sink = std::function<void(const LogLine&)>;
int addSink(Sink sink);
void removeSink(int id);

}  // namespace log

// Records every line while alive; nesting is allowed.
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

  private:
    int sinkId_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wyr
