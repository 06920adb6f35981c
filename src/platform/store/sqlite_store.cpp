#include <fcntl.h>  // AT_FDCWD
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>  // renameat2, RENAME_NOREPLACE
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"

namespace wyr {
namespace {

std::function<void()>& commitHook();

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

constexpr int kKindInt = 0;
constexpr int kKindText = 1;
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
constexpr const char* kColumns = "key:1,kind:0,ivalue:0,tvalue:0";  // name:pk, in column order

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
const char* textOrEmpty(std::string_view s) {
    return s.data() ? s.data() : "";
}

class SqliteStore final : public KeyValueStore {
  public:
    SqliteStore(std::string path, DbPtr db, StmtPtr put, MemoryStore cache)
        : path_(std::move(path)),
          db_(std::move(db)),
          put_(std::move(put)),
          cache_(std::move(cache)) {}

    // This process is the only writer of its progress file, so reads come from the cache.
    int getInt(std::string_view key) const override { return cache_.getInt(key); }
    std::string getString(std::string_view key) const override { return cache_.getString(key); }
    bool hasKey(std::string_view key) const override { return cache_.hasKey(key); }
    std::vector<Entry> entries() const override { return cache_.entries(); }

    void setInt(std::string_view key, int value) override {
        write(key, kKindInt, value, {});
        cache_.setInt(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        write(key, kKindText, 0, value);
        cache_.setString(key, value);
    }

    void beginBatch() override {
        if (depth_++ > 0) return;
        char* err = nullptr;
        inTransaction_ =
            sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, &err) == SQLITE_OK;
        if (!inTransaction_) {
            log::error("Could not start a transaction on " + path_ + ": " +
                       (err ? err : "unknown error") + "; the keys of this step go one by one");
        }
        sqlite3_free(err);
    }

    void commitBatch() override {
        if (depth_ == 0 || --depth_ > 0 || !inTransaction_) return;
        inTransaction_ = false;
        char* err = nullptr;
        if (sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, &err) != SQLITE_OK) {
            // The values stay in the cache so this run goes on consistently.
            log::error("Could not save a progress step to " + path_ + ": " +
                       (err ? err : "unknown error"));
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            committed();
        }
        sqlite3_free(err);
    }

  private:
    // One autocommit statement: each set is its own committed transaction. A failed write keeps
    // the value in the cache so this run stays consistent; the error line tells QA it was lost.
    void write(std::string_view key, int kind, int value, std::string_view text) {
        sqlite3_stmt* s = put_.get();
        sqlite3_bind_text(s, 1, textOrEmpty(key), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, kind);
        if (kind == kKindInt) {
            sqlite3_bind_int(s, 3, value);
            sqlite3_bind_null(s, 4);
        } else {
            sqlite3_bind_null(s, 3);
            sqlite3_bind_text(s, 4, textOrEmpty(text), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) {
            log::error("Could not save key \"" + std::string(key) + "\" to " + path_ + ": " +
                       sqlite3_errmsg(db_.get()));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_DONE && !inTransaction_) committed();
    }

    static void committed() {
        if (commitHook()) commitHook()();
    }

    std::string path_;
    DbPtr db_;  // declared before put_ so the statement is finalized first
    StmtPtr put_;
    MemoryStore cache_;
    int depth_ = 0;
    bool inTransaction_ = false;
};

std::function<void()>& commitHook() {
    static std::function<void()> hook;
    return hook;
}

enum class Failure {
    Unusable,  // the file itself is damaged or not ours: move it aside
    Unsaved,   // anything else (full disk, read-only place, unreadable -wal/-shm, busy): the file
               // may well be sound, so it is left alone and this run is not saved
};

struct OpenError {
    Failure kind;
    std::string reason;
};

struct OpenResult {
    std::unique_ptr<KeyValueStore> store;
    OpenError error{Failure::Unusable, {}};
};

// Only what SQLite itself calls damage condemns a file; an I/O, permission, space or lock
// problem says nothing about its contents.
Failure classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Failure::Unusable;
        default:
            return Failure::Unsaved;
    }
}

OpenResult fail(sqlite3* db, int rc, const std::string& what) {
    return {nullptr, {classify(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))}};
}

OpenResult unusable(std::string reason) {
    return {nullptr, {Failure::Unusable, std::move(reason)}};
}

// Runs sql and collects the first column of every row as text.
int query(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (!rows) continue;
        const unsigned char* t = sqlite3_column_text(raw, 0);
        rows->emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads every row into a MemoryStore; a row we could not have written marks a foreign file.
int loadRows(sqlite3* db, MemoryStore& cache, std::string& bad) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, ivalue, tvalue FROM kv", -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        // Types first: fetching a value may convert it, after which its type is undefined.
        const int keyType = sqlite3_column_type(raw, 0);
        const int kindType = sqlite3_column_type(raw, 1);
        const int intType = sqlite3_column_type(raw, 2);
        const int textType = sqlite3_column_type(raw, 3);
        auto column = [raw](int i) {
            const void* p = sqlite3_column_blob(raw, i);
            int n = sqlite3_column_bytes(raw, i);
            return std::string(p ? static_cast<const char*>(p) : "", static_cast<size_t>(n));
        };
        std::string key = column(0);
        const int kind = kindType == SQLITE_INTEGER ? sqlite3_column_int(raw, 1) : -1;
        if (keyType != SQLITE_TEXT) {
            bad = "a key that is not text";
        } else if (kind == kKindInt && intType == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(raw, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                bad = "key \"" + key + "\" holds an integer out of range";
            } else {
                cache.setInt(key, static_cast<int>(v));
            }
        } else if (kind == kKindText && textType == SQLITE_TEXT) {
            cache.setString(key, column(3));
        } else {
            bad = "key \"" + key + "\" has a malformed value";
        }
        if (!bad.empty()) return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

OpenResult tryOpen(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) return fail(raw, rc, "cannot open");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint a WAL into it: a file we
    // move aside keeps the bytes it had.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::vector<std::string> rows;
    rc = query(raw, "PRAGMA integrity_check", &rows);
    if (rc != SQLITE_OK) return fail(raw, rc, "cannot read");
    if (rows.size() != 1 || rows[0] != "ok") {
        // One log line: the report's own line breaks become "; ", and its start is enough.
        std::string report = rows.empty() ? std::string("no result") : rows[0];
        for (size_t at; (at = report.find('\n')) != std::string::npos;) report.replace(at, 1, "; ");
        if (report.size() > 200) report = report.substr(0, 200) + "...";
        return unusable("integrity check failed: " + report);
    }

    rows.clear();
    rc = query(raw, "SELECT name FROM sqlite_master WHERE type = 'table'", &rows);
    if (rc != SQLITE_OK) return fail(raw, rc, "cannot read schema");
    bool fresh = rows.empty();
    MemoryStore cache;
    if (!fresh) {
        rows.clear();
        rc = query(raw,
                   "SELECT group_concat(name || ':' || pk, ',') FROM "
                   "(SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid)",
                   &rows);
        if (rc != SQLITE_OK) return fail(raw, rc, "cannot read schema");
        if (rows.size() != 1 || rows[0] != kColumns) return unusable("wrong schema");
        std::string bad;
        rc = loadRows(raw, cache, bad);
        if (rc != SQLITE_OK) return fail(raw, rc, "cannot read values");
        if (!bad.empty()) return unusable("wrong schema: " + bad);
    }

    // WAL with synchronous=NORMAL: a commit is done once its frames are written to the WAL, so
    // the OS holds every committed set even if the process is SIGKILLed right after. Only power
    // loss or an OS crash can drop the last few commits (never corrupt the file); FULL would add
    // an fsync to every set for that case alone.
    rows.clear();
    rc = query(raw, "PRAGMA journal_mode=WAL", &rows);
    if (rc != SQLITE_OK) return fail(raw, rc, "cannot set journal mode");
    if (rows.size() != 1 || rows[0] != "wal") {
        log::warning("Progress store " + path + " runs without WAL (journal mode " +
                     (rows.empty() ? std::string("unknown") : rows[0]) + ")");
    }
    rc = query(raw, "PRAGMA synchronous=NORMAL", nullptr);
    if (rc != SQLITE_OK) return fail(raw, rc, "cannot set synchronous mode");
    if (fresh) {
        // IF NOT EXISTS: another first launch may have created it since we looked.
        rc = query(raw,
                   "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                   "NULL, ivalue INTEGER, tvalue TEXT) WITHOUT ROWID",
                   nullptr);
        if (rc != SQLITE_OK) return fail(raw, rc, "cannot create table");
    }

    sqlite3_stmt* put = nullptr;
    rc = sqlite3_prepare_v3(
        raw, "INSERT OR REPLACE INTO kv(key, kind, ivalue, tvalue) VALUES(?, ?, ?, ?)", -1,
        SQLITE_PREPARE_PERSISTENT, &put, nullptr);
    StmtPtr putStmt(put);
    if (rc != SQLITE_OK) return fail(raw, rc, "cannot prepare");
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {
        std::make_unique<SqliteStore>(path, std::move(db), std::move(putStmt), std::move(cache))};
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

// Never replaces an existing file: the kernel refuses if the target appeared meanwhile.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Filesystem without RENAME_NOREPLACE: the caller has checked that `to` is free.
    if (exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Renames path (and its companions) to "<path>.corrupt-<UTC stamp>", adding "-N" if taken.
std::optional<std::string> moveAside(const std::string& path, std::string& why) {
    const std::string base = path + ".corrupt-" + utcStamp();
    for (int n = 1; n < 10000; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = exists(aside);
        for (const char* c : kCompanions) taken = taken || exists(aside + c);
        if (taken) continue;
        int err = renameNoReplace(path, aside);
        if (err == EEXIST) continue;
        if (err != 0) {
            why = std::strerror(err);
            return std::nullopt;
        }
        // A stale WAL left beside a fresh file would be replayed into it.
        for (const char* c : kCompanions) {
            if (!exists(path + c)) continue;
            if (int e = renameNoReplace(path + c, aside + c); e != 0) {
                log::error("Could not move " + path + c + " to " + aside + c + ": " +
                           std::strerror(e));
            }
        }
        return aside;
    }
    why = "no free name";
    return std::nullopt;
}

// What can be read of a file that cannot be written, for a run that is not saved: first as
// it stands (WAL included), then the main file alone when the -wal/-shm cannot be used.
MemoryStore readWhatWeCan(const std::string& path) {
    MemoryStore cache;
    if (!exists(path)) return cache;
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        std::string uri = "file:";
        for (char c : path) {
            if (c == '?' || c == '#' || c == '%') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                uri += hex;
            } else {
                uri += c;
            }
        }
        uri += mode;
        sqlite3* raw = nullptr;
        int rc =
            sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        DbPtr db(raw);
        if (rc != SQLITE_OK) continue;
        MemoryStore read;
        std::string bad;
        if (loadRows(raw, read, bad) == SQLITE_OK && bad.empty()) return read;
    }
    return cache;
}

std::unique_ptr<KeyValueStore> unsaved(const std::string& path, const std::string& reason) {
    auto store = std::make_unique<MemoryStore>(readWhatWeCan(path));
    log::error("Progress is not being saved: " + path + " cannot be used (" + reason + "); " +
               (store->entries().empty() ? std::string("playing from a fresh start")
                                         : std::string("playing on from what it holds")) +
               " and leaving the file untouched");
    return store;
}

// Two first launches at once: one may still be switching the new file to WAL, which the busy
// timeout does not wait for. A short retry tells that apart from a lasting problem.
OpenResult tryOpenPatiently(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    OpenResult r = tryOpen(path);
    while (!r.store && r.error.kind == Failure::Unsaved &&
           r.error.reason.find("locked") != std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        r = tryOpen(path);
    }
    return r;
}

}  // namespace

void setStoreCommitHook(std::function<void()> hook) {
    commitHook() = std::move(hook);
}

std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec && !std::filesystem::is_directory(parent)) {
            std::string what = std::filesystem::exists(parent)
                                   ? parent.string() + " is not a directory"
                                   : "cannot create " + parent.string() + ": " + ec.message();
            return unsaved(path, what);
        }
    }

    // A directory in place of the file can never be opened: move it aside like a damaged file.
    std::error_code ec;
    const bool directory = std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
    OpenResult first = directory ? unusable("a directory, not a file") : tryOpenPatiently(path);
    if (first.store) return std::move(first.store);
    if (first.error.kind == Failure::Unsaved) return unsaved(path, first.error.reason);
    std::string why;
    std::optional<std::string> aside = moveAside(path, why);
    if (!aside) {
        return unsaved(path, first.error.reason + ", and it could not be moved aside: " + why);
    }
    log::error("Progress store " + path + " is unusable (" + first.error.reason +
               "); moved it to " + *aside + " and started a fresh store");
    OpenResult fresh = tryOpenPatiently(path);
    if (fresh.store) return std::move(fresh.store);
    return unsaved(path, fresh.error.reason);
}

}  // namespace wyr
