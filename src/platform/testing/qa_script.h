#pragma once
// Scripted QA runs: a text file of commands driving the headless host (see README "QA scripts"),
// reporting JSON lines. The app's --script mode runs it; tests run it in-process.
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/testing/test_host.h"

namespace wyr {

struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Press,
        Move,
        Release,
        Drag,
        ExpectScene,
        ExpectKey,
        ExpectText,
        ExpectActive,
        ExpectShown,
        Screenshot,
        Dump
    };
    Kind kind{};
    int line = 0;
    std::string source;  // the line as written
    std::string name;    // object name or path; empty when a point is given
    Vec2 point;
    Vec2 target;             // drag: to (or by, when `by`)
    std::string targetName;  // drag: to this object's centre instead (when not empty)
    bool by = false;
    bool over = false;
    double seconds = 0;
    int scene = 0;
    bool active = false;  // expect active / shown: the state expected
    std::string key;
    std::string value;  // expected key value or label text
    std::string file;
};

// Reads a script file: a regular file of at most kMaxScriptBytes (a directory or an endless
// device is refused, not read until memory runs out). False with `error` saying why.
constexpr std::size_t kMaxScriptBytes = 1u << 20;
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

// Parses a whole script; on the first bad line returns false with `error` naming the line.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error);

// Writes one JSON object per line, from any thread: to standard output, or to `write`.
class JsonLines {
  public:
    JsonLines() = default;
    explicit JsonLines(std::function<void(const std::string&)> write) : write_(std::move(write)) {}
    void emit(const nlohmann::json& j);

  private:
    std::mutex mutex_;
    std::function<void(const std::string&)> write_;
};

class ScriptRunner {
  public:
    using Screenshot = std::function<bool(World&, const std::string& file)>;
    ScriptRunner(TestHost& host, JsonLines& out, Screenshot screenshot);
    // Runs every command; returns the exit status: 0 all expects held, 1 otherwise.
    int run(const std::vector<ScriptCommand>& commands);

  private:
    bool step(const ScriptCommand& c, std::string& reason, bool& isExpect);
    void dump();
    bool resolve(const ScriptCommand& c, Vec2& at, std::string& reason);

    TestHost& host_;
    JsonLines& out_;
    Screenshot screenshot_;
};

}  // namespace wyr
