/*
 * Stamps each event with the time and this log's session, then appends it to the file as one line
 * of JSON. The session is drawn once at construction, so events from one EventLog object share it.
 */
#include "platform/services/event_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/engine/log.h"

namespace wyr::services {

EventLog::EventLog(std::string path) : path_(std::move(path)), session_(randomHex(8)) {}

std::string EventLog::utcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Both parts come from the same clock reading, so the milliseconds belong to the printed
    // second: 1234567 ms leaves 567.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buf;
}

std::string EventLog::randomHex(int bytes) {
    std::random_device rd;
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        // High half first: 0x3c adds '3', then 'c', so 8 bytes give 16 characters.
        unsigned v = rd() & 0xff;
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

bool EventLog::append(nlohmann::json event) {
    event["ts"] = utcTimestamp();
    event["session"] = session_;
    std::error_code ec;
    // The error code keeps this from throwing; if the directory is still absent, the open below
    // fails.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    std::ofstream out(path_, std::ios::app);
    if (out) out << event.dump() << '\n';
    if (out) return true;
    if (!reported_) {
        reported_ = true;
        log::error("Cannot write the event log " + path_ + "; events are dropped");
    }
    return false;
}

}  // namespace wyr::services
