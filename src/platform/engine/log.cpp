/*
 * Carries log lines from any thread to stderr, an optional size-limited file and the registered
 * sinks. One process-wide Logger holds the shared state behind a mutex, and all lines pass through
 * write. limited puts a rate limit per kind in front of write, and LogCapture is itself a sink
 * that stores lines under a lock of its own, registered and removed with the object's lifetime.
 */
#include "platform/engine/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace wyr {
namespace {

// State shared by the log functions; the mutex guards all the other members.
struct Logger {
    std::mutex mutex;
    bool toStderr = true;
    std::ofstream file;
    std::string filePath;
    // A running count, so that a write needs no query for the file's size.
    std::size_t fileBytes = 0;
    std::size_t maxFileBytes = log::kDefaultMaxFileBytes;
    // A token bucket for one kind; a default `last` means the kind has not been seen yet.
    struct Limit {
        double tokens = log::kLimitBurst;
        std::chrono::steady_clock::time_point last{};
        int dropped = 0;
    };
    std::map<std::string, Limit, std::less<>> limits;
    int nextSink = 1;
    std::map<int, log::Sink> sinks;
};

Logger& logger() {
    // Built on first use, so code that logs during static initialisation finds it ready.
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

// Called with the mutex held. The old file keeps the lines up to the limit.
void rotate(Logger& l) {
    // Closed before the rename and opened after it, because an open stream would go on writing to
    // the renamed file.
    l.file.close();
    std::error_code ec;
    std::filesystem::rename(l.filePath, l.filePath + ".1", ec);
    l.file.open(l.filePath, ec ? std::ios::app : std::ios::trunc);
    l.fileBytes = 0;
    if (ec && l.file.is_open()) {
        // Could not rename: start the same file again rather than grow it without end.
        l.file.close();
        l.file.open(l.filePath, std::ios::trunc);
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
            // The view need not end in a null byte, so its length is passed as the precision.
            std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()),
                         text.data());
        }
        if (l.file.is_open()) {
            l.file << prefix(level) << text << '\n';
            l.file.flush();
            // The last 1 is the newline: a warning of 5 characters counts 10 + 5 + 1 = 16 bytes.
            l.fileBytes += std::char_traits<char>::length(prefix(level)) + text.size() + 1;
            // Checked after writing, so the line that crosses the limit stays whole in the old
            // file.
            if (l.fileBytes > l.maxFileBytes) rotate(l);
        }
        // Copied so that sinks run without the lock; a sink that logs or adds a sink would
        // otherwise deadlock on this mutex.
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

void setFile(const std::string& path, std::size_t maxBytes) {
    Logger& l = logger();
    bool failed = false;
    {
        std::lock_guard lock(l.mutex);
        if (l.file.is_open()) l.file.close();
        l.filePath = path;
        l.maxFileBytes = maxBytes;
        l.fileBytes = 0;
        if (!path.empty()) {
            std::error_code ec;
            // Measured before opening, which would create a missing file; when there is none, ec
            // is set and the count stays 0.
            auto size = std::filesystem::file_size(path, ec);
            l.file.open(path, std::ios::app);
            failed = !l.file.is_open();
            if (!ec) l.fileBytes = size;
            if (!failed && l.fileBytes > l.maxFileBytes) rotate(l);
        }
    }
    // Reported after the lock is released, since error takes the same mutex.
    if (failed) error("Cannot open log file " + path);
}

void limited(LogLevel level, std::string_view kind, std::string_view text) {
    Logger& l = logger();
    int dropped = 0;
    {
        std::lock_guard lock(l.mutex);
        auto it = l.limits.find(kind);
        if (it == l.limits.end()) it = l.limits.emplace(std::string(kind), Logger::Limit{}).first;
        Logger::Limit& limit = it->second;
        const auto now = std::chrono::steady_clock::now();
        if (limit.last != std::chrono::steady_clock::time_point{}) {
            const double refill =
                std::chrono::duration<double>(now - limit.last).count() / kLimitSeconds;
            limit.tokens = std::min<double>(kLimitBurst, limit.tokens + refill);
        }
        // Moved on for dropped lines too, since their share of the refill is already in tokens.
        limit.last = now;
        if (limit.tokens < 1) {
            ++limit.dropped;
            return;
        }
        limit.tokens -= 1;
        dropped = std::exchange(limit.dropped, 0);
    }
    // The lock is released by now, as write takes it again.
    if (dropped == 0) return write(level, text);
    write(level, std::string(text) + " (" + std::to_string(dropped) + " similar line" +
                     (dropped == 1 ? "" : "s") + " left out)");
}

void resetLimits() {
    std::lock_guard lock(logger().mutex);
    logger().limits.clear();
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
    std::deque<LogLine> lines;
    size_t limit = 0;
    void trim() {
        while (limit > 0 && lines.size() > limit) lines.pop_front();
    }
};

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
    // The sink holds the State pointer, which stays at one heap address.
    State* s = state_.get();
    sinkId_ = log::addSink([s](const LogLine& line) {
        std::lock_guard lock(s->mutex);
        s->lines.push_back(line);
        s->trim();
    });
}

LogCapture::~LogCapture() {
    log::removeSink(sinkId_);
}

// Returns a copy, so the caller can read it while other threads go on logging.
std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return {state_->lines.begin(), state_->lines.end()};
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

void LogCapture::keepLast(size_t n) {
    std::lock_guard lock(state_->mutex);
    state_->limit = n;
    // Trims at once, so lines recorded before the call are dropped as well when they exceed n.
    state_->trim();
}

}  // namespace wyr
