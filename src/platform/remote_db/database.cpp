// Worker thread, request queue, references and the default instance.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

#include "platform/engine/log.h"
#include "platform/remote_db/backend.h"

namespace wyr::remote_db {

// ---------------------------------------------------------------------------------------------
// DataSnapshot

const DataSnapshot* DataSnapshot::find(std::string_view key) const {
    auto it =
        std::lower_bound(children_.begin(), children_.end(), key,
                         [](const DataSnapshot& c, std::string_view k) { return c.key_ < k; });
    return (it != children_.end() && it->key_ == key) ? &*it : nullptr;
}

const DataSnapshot& DataSnapshot::child(std::string_view key) const {
    static const DataSnapshot empty;
    const DataSnapshot* c = find(key);
    return c ? *c : empty;
}

DataSnapshot& DataSnapshot::ensureChild(std::string_view key) {
    auto it =
        std::lower_bound(children_.begin(), children_.end(), key,
                         [](const DataSnapshot& c, std::string_view k) { return c.key_ < k; });
    if (it != children_.end() && it->key_ == key) return *it;
    return *children_.insert(it, DataSnapshot(std::string(key), std::nullopt));
}

namespace detail {
namespace {

// Stands in for a back end whose setting could not be parsed.
class InvalidBackend final : public Backend {
  public:
    explicit InvalidBackend(std::string error) : error_(std::move(error)) {}
    void execute(const std::vector<Request*>& batch) override {
        for (Request* r : batch) r->fail(error_);
    }

  private:
    std::string error_;
};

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
}

void cancel(Request& r, const std::string& why) {
    std::visit([&](auto& promise) { promise.cancel(why); }, r.promise);
}

}  // namespace

// One thread and one back-end connection. The thread starts with the first request, so an
// unused instance costs nothing.
class Worker {
  public:
    explicit Worker(const Settings& settings) : maxBatch_(std::max(1, settings.maxPipeline)) {
        auto parsed = parseConfig(settings);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            configError_ = *error;
        } else {
            config_ = std::get<Config>(std::move(parsed));
        }
    }
    ~Worker() { stop(true); }

    void submit(std::unique_ptr<Request> r) {
        {
            std::lock_guard lock(mutex_);
            if (!stopped_) {
                if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
                queue_.push_back(std::move(r));
                wake_.notify_one();
                return;
            }
        }
        cancel(*r, "the statistics database is shut down");
    }

    // drain: finish the queue first; otherwise cancel what is still queued.
    void stop(bool drain) {
        std::deque<std::unique_ptr<Request>> dropped;
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            if (!drain) dropped.swap(queue_);
            thread.swap(thread_);
            wake_.notify_one();
        }
        for (auto& r : dropped) cancel(*r, "the statistics database was reconfigured");
        if (thread.joinable()) thread.join();
    }

  private:
    void run() {
        std::unique_ptr<Backend> backend;
        if (configError_) {
            backend = std::make_unique<InvalidBackend>(*configError_);
        } else if (config_.kind == Config::Kind::Redis) {
            backend = makeRedisBackend(config_);
        } else {
            backend = makeSqliteBackend(config_);
        }
        std::vector<std::unique_ptr<Request>> owned;
        std::vector<Request*> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopped and drained
                while (!queue_.empty() && static_cast<int>(owned.size()) < maxBatch_) {
                    owned.push_back(std::move(queue_.front()));
                    queue_.pop_front();
                }
            }
            batch.clear();
            for (auto& r : owned) batch.push_back(r.get());
            backend->execute(batch);
            for (auto& r : owned) complete(*r, configError_.has_value());
            owned.clear();
        }
    }

    Config config_;
    std::optional<std::string> configError_;
    const int maxBatch_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<Request>> queue_;
    bool stopped_ = false;
    std::thread thread_;
};

namespace {

template <class T>
Task<T> submit(const std::shared_ptr<Worker>& worker, std::unique_ptr<Request> r) {
    using V = detail::TaskValue<T>;
    Promise<V> promise;
    Task<T> task = promise.template task<T>();
    r->promise = promise;
    if (worker) {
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
    std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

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
    if (old) old->stop(false);
}

DatabaseReference Database::getReference(std::string_view path) const {
    return DatabaseReference(worker(), detail::normalizePath(path));
}

Task<DependencyStatus> Database::checkAsync() const {
    return detail::submit<DependencyStatus>(worker(),
                                            detail::request(detail::Request::Kind::Check, ""));
}

void Database::shutdown() {
    if (auto w = worker()) w->stop(true);
}

std::optional<std::string> configure(const Settings& settings) {
    Database::defaultInstance().reset(std::make_shared<detail::Worker>(settings));
    auto problem = validateSettings(settings);
    if (problem) log::error("remote_db: " + *problem);
    return problem;
}

void shutdown() {
    Database::defaultInstance().shutdown();
}

Task<DependencyStatus> checkAndFixDependenciesAsync() {
    return Database::defaultInstance().checkAsync();
}

}  // namespace wyr::remote_db
