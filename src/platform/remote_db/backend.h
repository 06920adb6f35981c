#pragma once
// Inside of the remote database client: parsed configuration, queued requests and the back-end
// interface the worker thread drives. Not for game code.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/remote_db/remote_db.h"

namespace wyr::remote_db::detail {

struct Config {
    enum class Kind { Sqlite, Redis } kind = Kind::Sqlite;
    std::string sqlitePath;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;  // never logged, never put into an error text
    int db = 0;
    Settings settings;
    // Fuzzing and tests: a socket already connected to the server, used by the first connect
    // (hiredis takes it over); later connects fail.
    int connectedFd = -1;
    std::string where() const;  // "127.0.0.1:6379" or the SQLite path, for messages
};

// The parsed setting, or the problem with it (password redacted).
std::variant<Config, std::string> parseConfig(const Settings& settings);

// "a//b/" -> "a/b"; segments are kept verbatim.
std::string normalizePath(std::string_view path);
// Strict decimal int64 (optional '-', digits, nothing else).
std::optional<std::int64_t> parseInt64(std::string_view text);
// The error line for a stored value that is not an integer.
void logNotInteger(const std::string& path, const std::string& child);
// The error line for such a value that an increment replaced by start + delta.
void logRestarted(const std::string& path, const std::string& child, std::int64_t start);

struct Request {
    enum class Kind { Check, Read, Tree, Update, Increment } kind = Kind::Check;
    std::string path;
    std::map<std::string, std::int64_t> values;
    std::vector<Increment> increments;

    // Outcome, filled by the back end.
    bool ok = false;
    std::string error;
    DataSnapshot snapshot;
    // A failed write that the back end knows was not applied at all (never sent, refused as a
    // whole, rolled back): the worker keeps an increment that failed so and sends it again. Any
    // other failure may have been applied, and an increment is never sent twice.
    bool notApplied = false;

    void succeed(DataSnapshot s = {}) {
        ok = true;
        notApplied = false;
        snapshot = std::move(s);
    }
    void fail(std::string e) {
        ok = false;
        notApplied = false;
        error = std::move(e);
    }
    void failNotApplied(std::string e) {
        fail(std::move(e));
        notApplied = true;
    }

    std::variant<Promise<DependencyStatus>, Promise<DataSnapshot>, Promise<std::monostate>> promise;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Runs the requests in order, filling each one's outcome. Never throws.
    virtual void execute(const std::vector<Request*>& batch) = 0;
    // From another thread, at quit: make a blocking call inside execute give up soon (its
    // requests fail) and connect no more.
    virtual void interrupt() {}
};

std::unique_ptr<Backend> makeSqliteBackend(const Config& config);
std::unique_ptr<Backend> makeRedisBackend(const Config& config);

}  // namespace wyr::remote_db::detail
