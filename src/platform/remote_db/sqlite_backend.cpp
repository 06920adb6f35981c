// Embedded back end: one SQLite file that several game processes on one machine may share.
// WAL lets readers go on beside the writer; every write is one IMMEDIATE transaction, so the
// write lock is taken up front and an increment is one atomic upsert per child.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/engine/log.h"
#include "platform/remote_db/backend.h"

namespace wyr::remote_db::detail {
namespace {

using Clock = std::chrono::steady_clock;

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

struct DbDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// Resets a statement on every exit path so it never holds a read snapshot.
class Bound {
  public:
    explicit Bound(sqlite3_stmt* s) : s_(s) {}
    ~Bound() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    Bound& text(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Bound& integer(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    int step() { return sqlite3_step(s_); }
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_;
};

std::string columnText(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

class SqliteBackend final : public Backend {
  public:
    explicit SqliteBackend(const Config& config)
        : path_(config.sqlitePath),
          busyTimeout_(std::chrono::milliseconds(config.settings.busyTimeoutMs)) {}

    void execute(const std::vector<Request*>& batch) override {
        for (Request* r : batch) {
            if (!db_) {
                if (auto problem = open()) {
                    r->failNotApplied(*problem);
                    continue;
                }
            }
            switch (r->kind) {
                case Request::Kind::Check:
                    r->succeed();
                    break;
                case Request::Kind::Read:
                    read(*r);
                    break;
                case Request::Kind::Tree:
                    tree(*r);
                    break;
                case Request::Kind::Update:
                    write(*r);
                    break;
                case Request::Kind::Increment:
                    write(*r);
                    break;
            }
        }
    }

  private:
    std::string problem(const std::string& what) const {
        return "statistics file " + path_ + ": " + what + ": " + sqlite3_errmsg(db_.get());
    }

    // sqlite3_busy_timeout sleeps in steps of up to 100 ms, which wastes most of the time while
    // several processes take turns on the write lock (a transaction holds it for ~50 us).
    // Yield first so the lock is taken again as soon as it is free, then sleep a little, then
    // more, up to the busy timeout.
    static void backOff(int count) {
        if (count < 200) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(count < 1000 ? 50 : 1000));
        }
    }

    static int onBusy(void* self, int count) {
        auto* b = static_cast<SqliteBackend*>(self);
        if (count == 0) b->busySince_ = Clock::now();
        if (Clock::now() - b->busySince_ >= b->busyTimeout_) return 0;
        backOff(count);
        return 1;
    }

    std::optional<std::string> open() {
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(path_).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path_.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) {
            std::string why = problem("cannot open");
            db_.reset();
            return why;
        }
        sqlite3_busy_handler(db_.get(), &SqliteBackend::onBusy, this);
        // A damaged file is not written into (not even the switch to WAL): every request fails
        // until someone looks at it, and the file stays as it is for them.
        if (auto damage = quickCheck()) {
            close();
            if (!damageReported_) {
                damageReported_ = true;
                log::error("remote_db: " + *damage);
            }
            return damage;
        }
        const char* setup =
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS stats (path TEXT NOT NULL, child TEXT NOT NULL, value,"
            " PRIMARY KEY (path, child)) WITHOUT ROWID;";
        // Switching a new file to WAL takes an exclusive lock that the busy handler does not
        // wait for; processes opening the same new file at once retry here instead.
        int setupRc;
        const Clock::time_point deadline = Clock::now() + busyTimeout_;
        while (((setupRc = sqlite3_exec(db_.get(), setup, nullptr, nullptr, nullptr)) & 0xff) ==
                   SQLITE_BUSY &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (setupRc != SQLITE_OK ||
            !prepare(readNode_, "SELECT child, value, typeof(value) FROM stats WHERE path = ?1") ||
            !prepare(readAll_, "SELECT path, child, value, typeof(value) FROM stats") ||
            !prepare(readTree_,
                     "SELECT path, child, value, typeof(value) FROM stats WHERE path = ?1"
                     " OR (path >= ?1 || '/' AND path < ?1 || '0')") ||
            !prepare(increment_,
                     "INSERT INTO stats (path, child, value) VALUES (?1, ?2, ?3 + ?4)"
                     " ON CONFLICT (path, child) DO UPDATE SET value = value + ?4"
                     " WHERE typeof(value) = 'integer' RETURNING value") ||
            !prepare(restart_,
                     "UPDATE stats SET value = ?3 + ?4 WHERE path = ?1 AND child = ?2"
                     " RETURNING value") ||
            !prepare(update_,
                     "INSERT INTO stats (path, child, value) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (path, child) DO UPDATE SET value = excluded.value") ||
            !prepare(begin_, "BEGIN IMMEDIATE") || !prepare(commit_, "COMMIT") ||
            !prepare(rollback_, "ROLLBACK")) {
            std::string why = problem("cannot set up");
            close();
            return why;
        }
        return std::nullopt;
    }

    // The problem when the file fails SQLite's quick check (or is no database at all).
    std::optional<std::string> quickCheck() {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check", -1, &raw, nullptr);
        Stmt check(raw);
        std::string report;
        while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
            if (!report.empty()) report += "; ";
            report += columnText(raw, 0);
            if (report.size() > 200) {
                report = report.substr(0, 200) + "...";
                break;
            }
        }
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            if (report == "ok") return std::nullopt;
        } else if ((rc & 0xff) != SQLITE_CORRUPT && (rc & 0xff) != SQLITE_NOTADB) {
            return std::nullopt;  // busy or I/O: not a verdict on the file; later steps report it
        } else {
            report = sqlite3_errmsg(db_.get());
        }
        for (char& c : report)
            if (c == '\n') c = ' ';
        return "statistics file " + path_ + " is damaged (quick check: " + report +
               "); it is left untouched and nothing is read from or written to it";
    }

    bool prepare(Stmt& stmt, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        stmt.reset(raw);
        return rc == SQLITE_OK;
    }

    void close() {
        for (Stmt* s : {&readNode_, &readAll_, &readTree_, &increment_, &restart_, &update_,
                        &begin_, &commit_, &rollback_})
            s->reset();
        db_.reset();
    }

    void read(Request& r) {
        Bound q(readNode_.get());
        q.text(1, r.path);
        DataSnapshot snap(keyOf(r.path), std::nullopt);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) addRow(snap, r.path, q.get(), 0);
        if (rc != SQLITE_DONE) return r.fail(problem("read " + r.path));
        r.succeed(std::move(snap));
    }

    void tree(Request& r) {
        Bound q(r.path.empty() ? readAll_.get() : readTree_.get());
        if (!r.path.empty()) q.text(1, r.path);
        DataSnapshot root(keyOf(r.path), std::nullopt);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            std::string path = columnText(q.get(), 0);
            DataSnapshot* node = &root;
            std::string_view rest = std::string_view(path).substr(r.path.size());
            for (const std::string& segment : split(rest)) node = &node->ensureChild(segment);
            addRow(*node, path, q.get(), 1);
        }
        if (rc != SQLITE_DONE) return r.fail(problem("read " + r.path));
        r.succeed(std::move(root));
    }

    // Row columns from `first`: child, value, typeof(value).
    static void addRow(DataSnapshot& node, const std::string& path, sqlite3_stmt* s, int first) {
        std::string child = columnText(s, first);
        if (columnText(s, first + 2) != "integer") return logNotInteger(path, child);
        node.ensureChild(child).setValue(sqlite3_column_int64(s, first + 1));
    }

    void write(Request& r) {
        Bound b(begin_.get());
        if (b.step() != SQLITE_DONE) return r.failNotApplied(problem("write " + r.path));
        DataSnapshot result(keyOf(r.path), std::nullopt);
        std::vector<const Increment*> restarted;
        std::optional<std::string> failure;
        if (r.kind == Request::Kind::Update) {
            for (auto& [child, value] : r.values) {
                Bound q(update_.get());
                q.text(1, r.path).text(2, child).integer(3, value);
                if (q.step() != SQLITE_DONE) {
                    failure = problem("write " + r.path);
                    break;
                }
            }
        } else {
            for (const Increment& inc : r.increments) {
                std::optional<std::int64_t> value;
                if (!step(increment_, r.path, inc, value)) {
                    failure = problem("increment " + r.path);
                    break;
                }
                // No row back: the stored value is not an integer, so the upsert left it alone.
                // It counts as absent; an answer starts it again from its default, still inside
                // this transaction. A delta of 0 leaves it as it is (it reads as absent).
                if (!value && inc.delta != 0) {
                    if (!step(restart_, r.path, inc, value) || !value) {
                        failure = problem("increment " + r.path);
                        break;
                    }
                    restarted.push_back(&inc);
                }
                if (value && inc.delta != 0) result.ensureChild(inc.child).setValue(*value);
            }
        }
        if (!failure) {
            Bound c(commit_.get());
            if (c.step() == SQLITE_DONE) {
                for (const Increment* inc : restarted)
                    logRestarted(r.path, inc->child, inc->startIfMissing);
                return r.succeed(std::move(result));
            }
            failure = problem("commit " + r.path);
        }
        // Rolled back (or never committed and undone by SQLite itself): nothing was applied.
        Bound rb(rollback_.get());
        const bool undone = rb.step() == SQLITE_DONE || sqlite3_get_autocommit(db_.get());
        if (undone) return r.failNotApplied(*failure);
        r.fail(*failure);
    }

    // Runs an increment-shaped statement (path, child, start, delta) that returns the value it
    // stored, or no row. False on an SQLite error.
    static bool step(const Stmt& stmt, const std::string& path, const Increment& inc,
                     std::optional<std::int64_t>& value) {
        Bound q(stmt.get());
        q.text(1, path).text(2, inc.child).integer(3, inc.startIfMissing).integer(4, inc.delta);
        int rc = q.step();
        value.reset();
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(q.get(), 0);
            rc = q.step();
        }
        return rc == SQLITE_DONE;
    }

    static std::string keyOf(const std::string& path) {
        std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    static std::vector<std::string> split(std::string_view rest) {
        std::vector<std::string> out;
        std::string norm = normalizePath(rest);
        std::size_t i = 0;
        while (i < norm.size()) {
            std::size_t j = norm.find('/', i);
            if (j == std::string::npos) j = norm.size();
            out.emplace_back(norm.substr(i, j - i));
            i = j + 1;
        }
        return out;
    }

    std::string path_;
    bool damageReported_ = false;
    std::chrono::milliseconds busyTimeout_;
    Clock::time_point busySince_{};
    std::unique_ptr<sqlite3, DbDeleter> db_;
    Stmt readNode_, readAll_, readTree_, increment_, restart_, update_, begin_, commit_, rollback_;
};

}  // namespace

std::unique_ptr<Backend> makeSqliteBackend(const Config& config) {
    return std::make_unique<SqliteBackend>(config);
}

}  // namespace wyr::remote_db::detail
