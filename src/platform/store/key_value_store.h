#pragma once
// Saved progress: integers and texts by key, written through on every set. The game sees only
// this interface; the SQLite file behind it is an implementation detail of platform/store.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wyr {

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual int getInt(std::string_view key) const = 0;             // absent or text -> 0
    virtual std::string getString(std::string_view key) const = 0;  // absent or int -> ""
    virtual void setInt(std::string_view key, int value) = 0;       // on disk before returning
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;

    struct Entry {
        std::string key;
        bool isInt = false;
        int intValue = 0;
        std::string text;
        bool operator==(const Entry&) const = default;
    };
    virtual std::vector<Entry> entries() const = 0;  // sorted by key (bytewise), for QA dumps

    // The sets between begin and commit reach the file together or not at all: a progress step
    // that changes several keys (an answer moves "level" and "question") is one transaction, so
    // a kill can never leave half of it. Nests; the outermost commit writes. Reads see the sets
    // at once.
    virtual void beginBatch() {}
    virtual void commitBatch() {}
};

// One progress step: begins a batch, commits it when the scope ends (also on an exception, since
// the in-memory values already moved).
class StoreBatch {
  public:
    explicit StoreBatch(KeyValueStore& store) : store_(store) { store_.beginBatch(); }
    ~StoreBatch() { store_.commitBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

  private:
    KeyValueStore& store_;
};

// Kill-point tests: called after every commit of a SQLite store in this process.
void setStoreCommitHook(std::function<void()> hook);

// Keeps everything in memory: unit tests, and the fallback when no file can be written.
class MemoryStore final : public KeyValueStore {
  public:
    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    std::vector<Entry> entries() const override;

  private:
    struct Value {
        bool isInt = false;
        int intValue = 0;
        std::string text;
    };
    std::map<std::string, Value, std::less<>> values_;
};

// Opens (creating) the SQLite store at path; the parent directories are created if missing.
// Only a file that is really damaged (not a database, failed integrity check, not a store of
// ours, a directory in its place) is renamed to "<path>.corrupt-<UTC timestamp>[-N]" together
// with its -wal/-shm/-journal companions, never deleted or overwritten; an error line names both
// paths and a fresh store starts at path. Any other failure (full disk, read-only place,
// unusable -wal/-shm, a file held by another process) leaves the file untouched: the run plays
// on in memory from what could be read, after one error line saying progress is not being saved
// and why. Main thread only.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path);

}  // namespace wyr
