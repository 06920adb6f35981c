// Worker thread, request queue, references and the default instance.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>
#include <unordered_set>
#include <utility>

#include "platform/engine/log.h"
#include "platform/remote_db/backend.h"

namespace wyr::remote_db {

// ---------------------------------------------------------------------------------------------
// DataSnapshot

const DataSnapshot* DataSnapshot::find(std::string_view key) const {
    // The binary search relies on children_ being sorted by key_, which ensureChild preserves.
    // lower_bound gives the first child not less than the key, so the equality test below is what
    // tells a hit from a mere insert position.
    auto it =
        std::lower_bound(children_.begin(), children_.end(), key,
                         [](const DataSnapshot& c, std::string_view k) { return c.key_ < k; });
    return (it != children_.end() && it->key_ == key) ? &*it : nullptr;
}

// A missing child yields one shared empty snapshot, so lookups can be chained without null checks.
// A child that was found lives inside this snapshot and must not be used after it is gone.
const DataSnapshot& DataSnapshot::child(std::string_view key) const {
    static const DataSnapshot empty;
    const DataSnapshot* c = find(key);
    return c ? *c : empty;
}

// Inserting at the lower_bound position keeps the order find depends on. A new child starts
// without a value. Do not hold the returned reference across another insertion among the same
// children, which may move them.
DataSnapshot& DataSnapshot::ensureChild(std::string_view key) {
    auto it =
        std::lower_bound(children_.begin(), children_.end(), key,
                         [](const DataSnapshot& c, std::string_view k) { return c.key_ < k; });
    if (it != children_.end() && it->key_ == key) return *it;
    return *children_.insert(it, DataSnapshot(std::string(key), std::nullopt));
}

namespace detail {
namespace {

std::atomic<std::size_t> inFlight{0};

// Stands in for a back end whose setting could not be parsed.
class InvalidBackend final : public Backend {
  public:
    explicit InvalidBackend(std::string error) : error_(std::move(error)) {}
    void execute(const std::vector<Request*>& batch) override {
        // fail, not failNotApplied, keeps settle from storing these increments for retries that
        // would meet the same parse error each time.
        for (Request* r : batch) r->fail(error_);
    }

  private:
    std::string error_;
};

// Delivers the outcome to whoever waits. A check succeeds even when the database is unavailable:
// the status carries the bad news and the error text goes with it, while the other kinds fail
// their promise. The snapshot is moved out, so nothing may read it from the request afterwards.
void complete(Request& r, bool invalidSetting) {
    std::visit(
        [&](auto& promise) {
            using P = std::decay_t<decltype(promise)>;
            if constexpr (std::is_same_v<P, Promise<DependencyStatus>>) {
                if (r.ok) {
                    promise.succeed(DependencyStatus::Available);
                } else {
                    promise.succeed(invalidSetting ? DependencyStatus::UnavailableInvalid
                                                   : DependencyStatus::UnavailableOther,
                                    r.error);
                }
            } else if constexpr (std::is_same_v<P, Promise<DataSnapshot>>) {
                if (r.ok) {
                    promise.succeed(std::move(r.snapshot));
                } else {
                    promise.fail(r.error);
                }
            } else {
                if (r.ok) {
                    promise.succeed({});
                } else {
                    promise.fail(r.error);
                }
            }
        },
        r.promise);
    inFlight.fetch_sub(1, std::memory_order_acq_rel);
}

// Callers release the worker's mutex_ before coming here, so code that reacts to the cancellation
// can submit again without blocking on a lock its own thread holds.
void cancel(Request& r, const std::string& why) {
    std::visit([&](auto& promise) { promise.cancel(why); }, r.promise);
    inFlight.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace

// One thread and one back-end connection. The thread starts with the first request, so an
// unused instance costs nothing.
//
// An increment that failed is one error line (rate-limited). One that the back end knows was not
// applied (never sent, refused as a whole, rolled back) is kept and sent again, ahead of newer
// requests, with a growing pause between tries; one that may have been applied never is.
class Worker {
  public:
    // A batch size below 1 would let run() loop without ever taking a request, hence the lower
    // bound. A setting that does not parse does not throw: the error is stored and run() answers
    // requests with it.
    explicit Worker(const Settings& settings) : maxBatch_(std::max(1, settings.maxPipeline)) {
        auto parsed = parseConfig(settings);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            configError_ = *error;
        } else {
            config_ = std::get<Config>(std::move(parsed));
        }
    }
    ~Worker() { stop(true, kQuitGrace); }

    void submit(std::unique_ptr<Request> r) {
        {
            std::lock_guard lock(mutex_);
            if (!stopped_) {
                // Starting the thread under mutex_ keeps two first requests from each starting
                // one. The new thread needs the same mutex to look at the queue, so it sees this
                // request once the lock is released.
                if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
                queue_.push_back(std::move(r));
                wake_.notify_one();
                return;
            }
        }
        cancel(*r, "the statistics database is shut down");
    }

    // drain: go on with the queue (and the kept increments) for at most `grace`, then give up
    // on the request in flight and drop the rest with one line counting them; otherwise cancel
    // what is queued at once.
    void stop(bool drain, std::chrono::milliseconds grace) {
        std::deque<std::unique_ptr<Request>> dropped;
        std::thread thread;
        const Clock::time_point deadline = Clock::now() + (drain ? grace : Clock::duration{});
        {
            std::unique_lock lock(mutex_);
            stopped_ = true;
            // The earliest deadline wins: a later stop can shorten the time left but not extend
            // it.
            if (!deadline_ || deadline < *deadline_) deadline_ = deadline;
            if (!drain) {
                dropped.swap(queue_);
                for (auto& r : kept_) dropped.push_back(std::move(r));
                kept_.clear();
            }
            // Moving the thread into a local means just one caller joins it. Another stop, or one
            // on a worker that never started, finds nothing joinable and returns without waiting.
            thread.swap(thread_);
            wake_.notify_one();
        }
        reportUnsent(dropped);
        for (auto& r : dropped) cancel(*r, "the statistics database was reconfigured");
        if (!thread.joinable()) return;
        {
            std::unique_lock lock(mutex_);
            // The wait releases mutex_, so the worker can go on draining. On timeout the locks are
            // taken in the order mutex_, backendMutex_; run() never asks for mutex_ while holding
            // backendMutex_, so the two cannot deadlock.
            if (!finished_.wait_until(lock, deadline, [&] { return done_; })) {
                std::lock_guard backendLock(backendMutex_);
                if (backend_) backend_->interrupt();
            }
        }
        // This join has no time limit. It relies on interrupt() ending a blocking call and on
        // run() then noticing the passed deadline.
        thread.join();
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxKept = 10000;
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLastRetry{30000};

    static int increments(const std::deque<std::unique_ptr<Request>>& requests) {
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](auto& r) {
            return r->kind == Request::Kind::Increment;
        }));
    }

    // Only increments are counted; dropped reads, checks and updates are reported through their
    // canceled promises alone.
    static void reportUnsent(const std::deque<std::unique_ptr<Request>>& requests) {
        if (int n = increments(requests); n > 0) {
            log::error("remote_db: " + std::to_string(n) + (n == 1 ? " count" : " counts") +
                       " (answers, launches) not sent to the statistics store");
        }
    }

    // The original request is completed as failed right after settle, so the retry needs an object
    // and a promise of its own; otherwise the caller's promise would be resolved twice. values is
    // left out because only increments are kept.
    static std::unique_ptr<Request> copyToKeep(const Request& r) {
        auto copy = std::make_unique<Request>();
        copy->kind = r.kind;
        copy->path = r.path;
        copy->increments = r.increments;
        copy->promise = Promise<DataSnapshot>();  // nobody waits on a retry
        return copy;
    }

    // After a batch: log failed increments, keep the ones that were certainly not applied.
    void settle(std::vector<std::unique_ptr<Request>>& owned, bool interrupted) {
        std::vector<std::unique_ptr<Request>> keep;
        int sentKept = 0;
        for (auto& r : owned) {
            if (r->kind != Request::Kind::Increment) continue;
            const bool retry = retries_.count(r.get()) != 0;
            if (r->ok) {
                sentKept += retry;
                continue;
            }
            const std::string where = r->path.empty() ? std::string("/") : r->path;
            if (r->notApplied && !interrupted) {
                log::limited(LogLevel::Error, "remote_db increment",
                             "remote_db: a count at " + where + " failed (" + r->error +
                                 "); it was not applied and is kept to be sent again");
                keep.push_back(copyToKeep(*r));
            } else {
                log::limited(LogLevel::Error, "remote_db increment",
                             "remote_db: a count at " + where + " failed (" + r->error +
                                 "); it may have been applied, so it is not sent again");
            }
        }
        // The set holds raw addresses of requests in owned. It must be emptied before owned is
        // cleared, or a later request allocated at the same address would pass for a retry.
        retries_.clear();
        std::lock_guard lock(mutex_);
        if (sentKept > 0 && kept_.empty() && keep.empty()) {
            log::info("remote_db: the counts kept after a failure have been sent");
        }
        if (keep.empty()) {
            // The pause returns to its first value only after a batch that delivered a kept
            // increment and left none to keep.
            if (sentKept > 0) backoff_ = kFirstRetry;
            return;
        }
        // Kept ones go back in front of newer failures, in their order.
        for (auto it = keep.rbegin(); it != keep.rend(); ++it) kept_.push_front(std::move(*it));
        while (kept_.size() > kMaxKept) {
            kept_.pop_back();
            log::limited(LogLevel::Error, "remote_db kept",
                         "remote_db: too many counts kept for sending again; the newest one was "
                         "dropped");
        }
        // The current pause is used before it is doubled, so repeated failures wait 250, 500,
        // 1000, 2000, 4000, 8000 and 16000 ms, then 30000 ms from there on.
        retryAt_ = Clock::now() + backoff_;
        backoff_ = std::min(backoff_ * 2, kLastRetry);
    }

    // The worker's life: create the back end, then wait, gather a batch, execute, settle and
    // complete until stopped. execute runs without mutex_, so a slow call does not hold up submit.
    // The back end is created, used and destroyed on this thread; only interrupt() reaches it from
    // another.
    void run() {
        std::unique_ptr<Backend> backend;
        if (configError_) {
            backend = std::make_unique<InvalidBackend>(*configError_);
        } else if (config_.kind == Config::Kind::Redis) {
            backend = makeRedisBackend(config_);
        } else {
            backend = makeSqliteBackend(config_);
        }
        {
            std::lock_guard lock(backendMutex_);
            backend_ = backend.get();
        }
        std::vector<std::unique_ptr<Request>> owned;
        std::vector<Request*> batch;
        for (;;) {
            bool pastDeadline = false;
            {
                std::unique_lock lock(mutex_);
                for (;;) {
                    const Clock::time_point now = Clock::now();
                    pastDeadline = deadline_ && now >= *deadline_;
                    // Once stopped, kept increments are due at once, so the grace period is spent
                    // sending and not sitting out a pause.
                    const bool retryDue = !kept_.empty() && (stopped_ || now >= retryAt_);
                    if (pastDeadline || !queue_.empty() || retryDue) break;
                    if (stopped_ && kept_.empty()) break;
                    Clock::time_point until = kept_.empty() ? Clock::time_point::max() : retryAt_;
                    if (deadline_) until = std::min(until, *deadline_);
                    // max() means there is neither a retry nor a deadline to wake for. A plain
                    // wait avoids handing the library an extreme time point that its clock
                    // arithmetic could overflow.
                    if (until == Clock::time_point::max()) {
                        wake_.wait(lock);
                    } else {
                        wake_.wait_until(lock, until);
                    }
                }
                // Both ways in imply stopped_, so submit can add nothing after this point. After a
                // full drain rest is empty and no line is logged; past the deadline it holds the
                // kept increments followed by the queue.
                if (pastDeadline || (queue_.empty() && kept_.empty())) {
                    std::deque<std::unique_ptr<Request>> rest;
                    rest.swap(kept_);
                    for (auto& r : queue_) rest.push_back(std::move(r));
                    queue_.clear();
                    lock.unlock();
                    reportUnsent(rest);
                    for (auto& r : rest) cancel(*r, "the statistics database is shut down");
                    break;
                }
                if (!kept_.empty() && (stopped_ || Clock::now() >= retryAt_)) {
                    // Kept increments fill the batch before new requests. With maxBatch_ 100 and
                    // 250 kept, successful batches carry 100, 100, then 50 kept ones with up to 50
                    // new.
                    while (!kept_.empty() && static_cast<int>(owned.size()) < maxBatch_) {
                        retries_.insert(kept_.front().get());
                        owned.push_back(std::move(kept_.front()));
                        kept_.pop_front();
                    }
                }
                while (!queue_.empty() && static_cast<int>(owned.size()) < maxBatch_) {
                    owned.push_back(std::move(queue_.front()));
                    queue_.pop_front();
                }
            }
            batch.clear();
            for (auto& r : owned) batch.push_back(r.get());
            backend->execute(batch);
            bool interrupted;
            {
                std::lock_guard lock(mutex_);
                // If the deadline passed during execute, no further batch will be sent, so settle
                // is told not to keep anything.
                interrupted = deadline_ && Clock::now() >= *deadline_;
            }
            settle(owned, interrupted);
            for (auto& r : owned) complete(*r, configError_.has_value());
            owned.clear();
        }
        {
            // backend_ is cleared before the back end is destroyed at the end of this function, so
            // stop() cannot call interrupt() on a dead object.
            std::lock_guard lock(backendMutex_);
            backend_ = nullptr;
        }
        std::lock_guard lock(mutex_);
        // Set under mutex_ so that stop() cannot miss the change between testing done_ and going
        // to sleep.
        done_ = true;
        finished_.notify_all();
    }

    Config config_;
    std::optional<std::string> configError_;
    const int maxBatch_;
    // Guards the queue, the kept increments, retry time and pause, the deadline, both flags and
    // thread_. config_ and configError_ need no lock, as they are fixed in the constructor before
    // the thread exists.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::unique_ptr<Request>> queue_;
    std::deque<std::unique_ptr<Request>> kept_;   // certainly not applied: sent again
    std::unordered_set<const Request*> retries_;  // worker thread only
    Clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_ = kFirstRetry;
    std::optional<Clock::time_point> deadline_;
    bool stopped_ = false;
    bool done_ = false;
    std::thread thread_;
    std::mutex backendMutex_;  // guards backend_ against interrupt() from the stopping thread
    Backend* backend_ = nullptr;
};

namespace {

template <class T>
Task<T> submit(const std::shared_ptr<Worker>& worker, std::unique_ptr<Request> r) {
    using V = detail::TaskValue<T>;
    Promise<V> promise;
    Task<T> task = promise.template task<T>();
    r->promise = promise;
    if (worker) {
        // Counted before the hand-over, because the worker may finish the request before submit
        // returns, and subtracting first would wrap the unsigned counter.
        inFlight.fetch_add(1, std::memory_order_acq_rel);  // completed or canceled by the worker
        worker->submit(std::move(r));
    } else {
        promise.cancel("no statistics database");
    }
    return task;
}

std::unique_ptr<Request> request(Request::Kind kind, std::string path) {
    auto r = std::make_unique<Request>();
    r->kind = kind;
    r->path = std::move(path);
    return r;
}

}  // namespace
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// DatabaseReference

std::string DatabaseReference::key() const {
    // Relies on the path being normalized, without a trailing slash: "a/b" gives "b", and the root
    // gives an empty key.
    std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// name may contain several segments. From the root the joined text starts with a slash, which
// normalizePath removes.
DatabaseReference DatabaseReference::child(std::string_view name) const {
    return DatabaseReference(worker_, detail::normalizePath(path_ + "/" + std::string(name)));
}

Task<DataSnapshot> DatabaseReference::getValueAsync() const {
    return detail::submit<DataSnapshot>(worker_,
                                        detail::request(detail::Request::Kind::Read, path_));
}

Task<DataSnapshot> DatabaseReference::getTreeAsync() const {
    return detail::submit<DataSnapshot>(worker_,
                                        detail::request(detail::Request::Kind::Tree, path_));
}

Task<void> DatabaseReference::updateChildrenAsync(
    const std::map<std::string, std::int64_t>& values) const {
    auto r = detail::request(detail::Request::Kind::Update, path_);
    r->values = values;
    return detail::submit<void>(worker_, std::move(r));
}

// A failed task does not prove the count is lost: the worker may have kept a copy and send it
// later. A caller that repeats the increment itself could therefore count twice.
Task<DataSnapshot> DatabaseReference::incrementChildrenAsync(
    const std::vector<Increment>& increments) const {
    auto r = detail::request(detail::Request::Kind::Increment, path_);
    r->increments = increments;
    return detail::submit<DataSnapshot>(worker_, std::move(r));
}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() : worker_(std::make_shared<detail::Worker>(Settings{})) {}

Database::Database(const Settings& settings)
    : worker_(std::make_shared<detail::Worker>(settings)) {}

// References share ownership of the worker, so releasing worker_ might not end it; the explicit
// shutdown does.
Database::~Database() {
    shutdown();
}

Database& Database::defaultInstance() {
    // Touch the log first so it is destroyed after this instance, whose worker may still log
    // while it drains at exit.
    static const bool logReady = (log::removeSink(-1), true);
    static Database instance;
    (void)logReady;
    return instance;
}

// Returns an owning copy, so a caller can go on using this worker while reset() puts another in
// its place.
std::shared_ptr<detail::Worker> Database::worker() const {
    std::lock_guard lock(mutex_);
    return worker_;
}

void Database::reset(std::shared_ptr<detail::Worker> worker) {
    std::shared_ptr<detail::Worker> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(worker_, std::move(worker));
    }
    // Stopped outside mutex_, because stop joins a thread and would otherwise block everyone who
    // calls worker() meanwhile.
    if (old) old->stop(false, {});
}

// The reference stays tied to the worker of this moment. After configure() an old reference still
// points to the stopped one and its requests are canceled, so fetch a new reference then.
DatabaseReference Database::getReference(std::string_view path) const {
    return DatabaseReference(worker(), detail::normalizePath(path));
}

Task<DependencyStatus> Database::checkAsync() const {
    return detail::submit<DependencyStatus>(worker(),
                                            detail::request(detail::Request::Kind::Check, ""));
}

// The stopped worker stays in place, so later requests are canceled until configure() installs a
// new one.
void Database::shutdown(std::chrono::milliseconds grace) {
    if (auto w = worker()) w->stop(true, grace);
}

std::optional<std::string> configure(const Settings& settings) {
    // The new worker is installed even if the settings are bad: checks then report
    // UnavailableInvalid instead of requests going on to the previous database. The second parse
    // below is there to obtain the message.
    Database::defaultInstance().reset(std::make_shared<detail::Worker>(settings));
    auto problem = validateSettings(settings);
    if (problem) log::error("remote_db: " + *problem);
    return problem;
}

void shutdown(std::chrono::milliseconds grace) {
    Database::defaultInstance().shutdown(grace);
}

// One counter serves the whole process, not just the default instance.
std::size_t requestsInFlight() {
    return detail::inFlight.load(std::memory_order_acquire);
}

// Sends a single check and changes nothing itself. Look at the status in the result, since the
// task also succeeds when the database is unavailable.
Task<DependencyStatus> checkAndFixDependenciesAsync() {
    return Database::defaultInstance().checkAsync();
}

}  // namespace wyr::remote_db
