#pragma once
// The local services' event log: one JSON object per line in <data dir>/events.jsonl, each with a
// UTC timestamp and the session it belongs to. A log that cannot be written is reported once;
// the game plays on.
#include <nlohmann/json.hpp>
#include <string>

namespace wyr::services {

class EventLog {
  public:
    explicit EventLog(std::string path);
    const std::string& path() const { return path_; }
    const std::string& session() const { return session_; }
    // Adds "ts" and "session" and appends the line; false when it could not be written.
    bool append(nlohmann::json event);

    static std::string utcTimestamp();  // 2026-12-22T19:39:31.123Z
    static std::string randomHex(int bytes);

  private:
    std::string path_;
    std::string session_;
    bool reported_ = false;
};

}  // namespace wyr::services
