#pragma once
// Client of the shared answer-statistics database, shaped like a hosted realtime database
// client: node references, snapshots and tasks the game polls once per frame.
//
// Every request runs on the database instance's own worker thread; no call here blocks the
// caller (except Task::wait and the admin helpers at the end, meant for tools and tests). The
// store is a tree of nodes ("questions/Question7") whose children hold int64 counters.
//
// Typical use from a timed sequence (poll, never block):
//     auto task = db.getReference("questions").child("Question7").getValueAsync();
//     while (!task.isCompleted()) co_await nextFrame;
//     if (task.isFaulted()) log::error("Database Error: " + task.errorDescription());
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace wyr::remote_db {

// ---------------------------------------------------------------------------------------------
// Tasks

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

namespace detail {

template <class V>
struct TaskState {
    std::atomic<TaskStatus> status{TaskStatus::Pending};
    V value{};
    std::string error;
    std::mutex mutex;  // guards the wait below; value and error are published by `status`
    std::condition_variable done;
};

template <class T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

}  // namespace detail

// Shared handle to one request. Copy freely (it is a shared pointer); a coroutine frame may hold
// it by value. Completion is set once by the worker thread.
template <class T>
class Task {
  public:
    using Value = detail::TaskValue<T>;

    Task() = default;  // an invalid task: never completes
    explicit Task(std::shared_ptr<detail::TaskState<Value>> state) : state_(std::move(state)) {}

    bool isValid() const { return state_ != nullptr; }
    TaskStatus status() const {
        return state_ ? state_->status.load(std::memory_order_acquire) : TaskStatus::Pending;
    }
    // Finished in any way: succeeded, faulted or canceled.
    bool isCompleted() const { return status() != TaskStatus::Pending; }
    bool isSucceeded() const { return status() == TaskStatus::Succeeded; }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    bool isCanceled() const { return status() == TaskStatus::Canceled; }
    // Why the task faulted or was canceled, or why a dependency check found the back end
    // unavailable; empty otherwise. Never contains a password.
    std::string errorDescription() const { return isCompleted() ? state_->error : std::string(); }
    // The value once succeeded; an empty value before that or after a fault.
    const Value& result() const requires(!std::is_void_v<T>) {
        static const Value empty{};
        return isSucceeded() ? state_->value : empty;
    }
    // Blocks until completed or the timeout passes; for tools and tests, never the game loop.
    bool wait(std::chrono::milliseconds timeout = std::chrono::hours(24)) const {
        if (!state_) return false;
        std::unique_lock lock(state_->mutex);
        return state_->done.wait_for(lock, timeout, [&] { return isCompleted(); });
    }

  private:
    std::shared_ptr<detail::TaskState<Value>> state_;
};

namespace detail {

// The completing side of a task; used by the worker thread.
template <class V>
class Promise {
  public:
    Promise() : state_(std::make_shared<TaskState<V>>()) {}
    template <class T>
    Task<T> task() const {
        return Task<T>(state_);
    }
    void succeed(V value, std::string note = {}) {
        finish(TaskStatus::Succeeded, std::move(value), std::move(note));
    }
    void fail(std::string error) { finish(TaskStatus::Faulted, V{}, std::move(error)); }
    void cancel(std::string why) { finish(TaskStatus::Canceled, V{}, std::move(why)); }

  private:
    void finish(TaskStatus status, V value, std::string error) {
        std::lock_guard lock(state_->mutex);
        if (state_->status.load(std::memory_order_relaxed) != TaskStatus::Pending) return;
        state_->value = std::move(value);
        state_->error = std::move(error);
        state_->status.store(status, std::memory_order_release);
        state_->done.notify_all();
    }
    std::shared_ptr<TaskState<V>> state_;
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Data

// A node as read: its integer children (leaves) and, for tree reads, its child nodes. Children
// are sorted by key.
class DataSnapshot {
  public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, std::optional<std::int64_t> value)
        : key_(std::move(key)), value_(value) {}

    const std::string& key() const { return key_; }
    // The integer stored at this key, when it is a leaf.
    std::optional<std::int64_t> value() const { return value_; }
    bool exists() const { return value_.has_value() || !children_.empty(); }
    const std::vector<DataSnapshot>& children() const { return children_; }
    bool hasChild(std::string_view key) const { return find(key) != nullptr; }
    // The child with this key, or an empty snapshot.
    const DataSnapshot& child(std::string_view key) const;
    // Shortcut for child(key).value().
    std::optional<std::int64_t> childValue(std::string_view key) const {
        return child(key).value();
    }

    // Building (back ends): the child with this key, added in key order when absent.
    DataSnapshot& ensureChild(std::string_view key);
    void setValue(std::optional<std::int64_t> value) { value_ = value; }

  private:
    const DataSnapshot* find(std::string_view key) const;
    std::string key_;
    std::optional<std::int64_t> value_;
    std::vector<DataSnapshot> children_;
};

// One child of an atomic increment: a missing child first takes startIfMissing, then every
// request adds delta. An answer: {"left", 50, 1}, {"right", 50, 0}; a launch: {"logins", 0, 1}.
struct Increment {
    std::string child;
    std::int64_t startIfMissing = 0;
    std::int64_t delta = 0;
};

enum class DependencyStatus {
    Available,
    UnavailableInvalid,  // the setting could not be parsed
    UnavailableOther,    // the back end did not answer
};

const char* toString(DependencyStatus status);

// ---------------------------------------------------------------------------------------------
// Configuration

// How the Redis back end makes an increment atomic. Both are exact under any interleaving; the
// default is the faster one on the stats_store benchmark.
enum class RedisIncrement {
    Pipeline,  // HSETNX each default, then HINCRBY each, in one round trip
    Function,  // one FCALL of the server-side function (EVALSHA on servers without functions)
};

// Whether the Redis address is a proxy that spreads the nodes over several servers by key
// (twemproxy). A proxy carries plain key commands only: no server functions, no WATCH/MULTI, no
// SCAN, no SELECT, no AUTH with a user name. It answers a command it does not carry by closing
// the connection, so the client never sends one there.
enum class RedisProxy {
    Detect,  // ask once per connection target: a Redis server answers ECHO, a proxy does not
    Yes,
    No,
};

// "auto", "true" or "false" (the game's statsProxy setting); nothing for anything else.
std::optional<RedisProxy> parseRedisProxy(std::string_view text);

struct Settings {
    // "sqlite" (stats.sqlite in dataDirectory), "sqlite:PATH", or
    // "redis://[user:password@]host:port[/db]" (user and password may be percent-encoded).
    std::string stats = "sqlite";
    std::string dataDirectory;       // for plain "sqlite"; see wyr::dataDirectory
    std::string keyPrefix = "wyr:";  // Redis: key of a node = prefix + node path
    int connectTimeoutMs = 2000;     // Redis
    int commandTimeoutMs = 2000;     // Redis: per reply
    int busyTimeoutMs = 5000;        // SQLite: how long to wait for another process's write
    RedisIncrement redisIncrement = RedisIncrement::Pipeline;
    // Pipeline path: skip the HSETNX of a child this instance has seen exist (players cannot
    // delete children). A child deleted by an administrator is noticed and started again.
    bool redisSkipSeenDefaults = true;
    int maxPipeline = 64;  // requests the worker sends before reading replies
    RedisProxy redisProxy = RedisProxy::Detect;
};

// The statistics setting by precedence: flag, then env WYR_STATS, then "sqlite".
std::string statsSetting(const std::string& flagValue);
// Checks the setting string; returns the problem (never quoting a password) or nothing.
std::optional<std::string> validateSettings(const Settings& settings);
// The setting with the password replaced by "***", for logs and tool output.
std::string redactedSetting(const std::string& stats);

// Configures the default instance. Returns the problem with the setting, if any; the default
// instance then faults every request with that problem. Call before taking references: a
// reconfigure cancels what the previous configuration still had queued.
std::optional<std::string> configure(const Settings& settings);
// At quit a store that does not answer must not hold the game: what is queued gets this long.
inline constexpr std::chrono::milliseconds kQuitGrace{1000};

// Stops the default instance: goes on with what is queued for at most `grace`, then gives up on
// the request in flight and drops the rest with one error line counting the answers and launches
// not sent; joins its worker. Later requests are canceled until configure is called again.
void shutdown(std::chrono::milliseconds grace = kQuitGrace);

// Requests of every instance that are submitted and not yet completed. Hosts on a manual clock
// (QA runs) wait for it before a frame, so the game sees its requests complete in the same
// frames however fast the machine is.
std::size_t requestsInFlight();

// Connects the configured back end: Available when it answers. The task succeeds with the
// status; when unavailable, errorDescription() says why.
Task<DependencyStatus> checkAndFixDependenciesAsync();

// ---------------------------------------------------------------------------------------------
// Database and references

namespace detail {
class Worker;
}

class DatabaseReference {
  public:
    DatabaseReference() = default;

    const std::string& path() const { return path_; }
    std::string key() const;  // the last segment of the path
    DatabaseReference child(std::string_view name) const;

    // This node's integer children.
    Task<DataSnapshot> getValueAsync() const;
    // This node and every node below it, nested (tools; on Redis this scans keys).
    Task<DataSnapshot> getTreeAsync() const;
    // Sets the named children; other children are left alone.
    Task<void> updateChildrenAsync(const std::map<std::string, std::int64_t>& values) const;
    // Atomic increments of named children; other children are left alone. The result holds
    // the children with a delta other than 0, with their values right after this request.
    Task<DataSnapshot> incrementChildrenAsync(const std::vector<Increment>& increments) const;

  private:
    friend class Database;
    DatabaseReference(std::shared_ptr<detail::Worker> worker, std::string path)
        : worker_(std::move(worker)), path_(std::move(path)) {}
    std::shared_ptr<detail::Worker> worker_;
    std::string path_;
};

// One database: one worker thread with its request queue and one back-end connection.
class Database {
  public:
    // An independent instance (own worker, own connection); tools, tests and benchmarks.
    explicit Database(const Settings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The instance set up by configure() (default settings until then).
    static Database& defaultInstance();

    DatabaseReference getReference(std::string_view path = {}) const;
    Task<DependencyStatus> checkAsync() const;
    // As remote_db::shutdown; later requests are canceled.
    void shutdown(std::chrono::milliseconds grace = kQuitGrace);

  private:
    Database();
    friend std::optional<std::string> configure(const Settings&);
    friend void shutdown(std::chrono::milliseconds);
    std::shared_ptr<detail::Worker> worker() const;
    void reset(std::shared_ptr<detail::Worker> worker);

    mutable std::mutex mutex_;
    std::shared_ptr<detail::Worker> worker_;
};

// ---------------------------------------------------------------------------------------------
// Redis administration (wyr-stats, tests)

// Loads (or replaces) the server-side increment function with an administrator account, and
// the same body as a script, which is what a client behind a proxy runs (EVALSHA) to restart a
// counter that is not an integer. Returns the problem, if any. Blocks. Behind a proxy, run it on
// every shard's own address: the proxy carries neither FUNCTION nor SCRIPT.
std::optional<std::string> setupRedis(const Settings& settings);
// Creates or replaces the player account (redisPlayerAcl) on the server, with an administrator
// account. Returns the problem, if any; it never quotes the password. Blocks.
std::optional<std::string> setupRedisPlayer(const Settings& settings, const std::string& user,
                                            const std::string& password);
// The ACL line of the least-privilege player account for this key prefix.
std::string redisPlayerAcl(const std::string& keyPrefix, const std::string& user = "wyr-player",
                           const std::string& password = "PASSWORD");

}  // namespace wyr::remote_db
