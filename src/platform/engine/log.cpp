#include "platform/engine/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace wyr {
namespace {

struct Logger {
    std::mutex mutex;
    bool toStderr = true;
    std::ofstream file;
    std::string filePath;
    int nextSink = 1;
    std::map<int, log::Sink> sinks;
};

Logger& logger() {
    static Logger l;
    return l;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
        default:
            return "";
    }
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
    Logger& l = logger();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(l.mutex);
        if (l.toStderr) {
            std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()),
                         text.data());
        }
        if (l.file.is_open()) {
            l.file << prefix(level) << text << '\n';
            l.file.flush();
        }
        sinks = l.sinks;
    }
    LogLine line{level, std::string(text)};
    for (auto& [id, sink] : sinks) sink(line);
}

void info(std::string_view text) {
    write(LogLevel::Info, text);
}
void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void error(std::string_view text) {
    write(LogLevel::Error, text);
}

void setFile(const std::string& path) {
    Logger& l = logger();
    bool failed = false;
    {
        std::lock_guard lock(l.mutex);
        if (l.file.is_open()) l.file.close();
        l.filePath = path;
        if (!path.empty()) {
            l.file.open(path, std::ios::app);
            failed = !l.file.is_open();
        }
    }
    if (failed) error("Cannot open log file " + path);
}

void setStderr(bool on) {
    std::lock_guard lock(logger().mutex);
    logger().toStderr = on;
}

int addSink(Sink sink) {
    std::lock_guard lock(logger().mutex);
    int id = logger().nextSink++;
    logger().sinks.emplace(id, std::move(sink));
    return id;
}

void removeSink(int id) {
    std::lock_guard lock(logger().mutex);
    logger().sinks.erase(id);
}

}  // namespace log

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
    State* s = state_.get();
    sinkId_ = log::addSink([s](const LogLine& line) {
        std::lock_guard lock(s->mutex);
        s->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    log::removeSink(sinkId_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

bool LogCapture::containsPrefix(std::string_view p) const {
    std::lock_guard lock(state_->mutex);
    for (auto& l : state_->lines)
        if (l.text.starts_with(p)) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (auto& l : state_->lines) n += (l.text == text);
    return n;
}

std::vector<std::string> LogCapture::errors() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> out;
    for (auto& l : state_->lines)
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace wyr
