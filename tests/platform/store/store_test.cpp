/*
 * Exercises the key-value stores from outside: a typed suite makes the same calls on the memory
 * and SQLite stores, and a second suite works on the SQLite file itself. The file tests typically
 * make a store, close it, change the file or its surroundings, open again, then compare the
 * contents, the bytes on disk, the moved-aside copies and the captured error lines. A store must
 * be closed before its file is altered or compared, because closing folds the -wal into the main
 * file. Tests that need a kill, a race or changed process limits fork, and their children leave by
 * _exit or a signal, so they don't run on into the rest of the test program.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"

namespace fs = std::filesystem;
using wyr::KeyValueStore;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a mutable string, not
        // the temporary path.
        std::string tmpl = (fs::temp_directory_path() / "wyr-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing, which inside a destructor would
        // end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A file that cannot be opened reads as an empty string, so a caller that must tell a missing file
// from an empty one checks for it first, as hadWal does below.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// numbered("k", i) trips a false -Wrestrict in g++ 12 at -O3.
std::string numbered(std::string_view prefix, int i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the bytes
// are in the file when this returns.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on its own connection, as another program would see the file.
void rawExec(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    // ASSERT_EQ returns from this helper alone. The calling test records the failure but goes on.
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

// Gives the first column of the first row as text, so an integer 41 compares as "41". A failed
// open, bad SQL, no row and a NULL value all give an empty string, which no caller here expects as
// its answer.
std::string rawQuery(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0)) {
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    // Outside the if because sqlite3_open_v2 can hand back a handle even when it fails, and that
    // handle must be closed too.
    sqlite3_close(h);
    return out;
}

// Names in dir that the store moved aside (main entries only, not -wal/-shm companions).
std::vector<fs::path> movedAside(const fs::path& dir) {
    // regex_match has to match the whole name: an ending of "Z" or "Z-2" passes, while "Z-wal"
    // fails because only digits may follow the dash.
    static const std::regex pattern(R"(progress\.db\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (std::regex_match(e.path().filename().string(), pattern)) out.push_back(e.path());
    // directory_iterator gives no particular order.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- The same contract for both stores; the SQLite one is also checked after a reopen.

struct MemoryKind {
    static std::unique_ptr<KeyValueStore> open(const fs::path&) {
        return std::make_unique<wyr::MemoryStore>();
    }
    static constexpr bool persists = false;
};
struct SqliteKind {
    static std::unique_ptr<KeyValueStore> open(const fs::path& dir) {
        return wyr::openSqliteStore((dir / "progress.db").string());
    }
    static constexpr bool persists = true;
};

// Kind supplies open() for making a store in a directory and persists for whether a second open
// finds the old data.
template <class Kind>
class StoreContract : public ::testing::Test {
  protected:
    void SetUp() override { store = Kind::open(dir.path); }
    // Starts over with an empty store: no file left from the previous case.
    void fresh() {
        // The store has to be closed before its files are deleted, or the old connection would
        // still hold them. Removing a file that isn't there is no error, so this also works for
        // the memory store.
        store.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(dir.path / (std::string("progress.db") + suffix));
        store = Kind::open(dir.path);
    }
    void reopen() {
        // A new memory store would be empty, so for that kind the same live object stays in place.
        if (!Kind::persists) return;
        // Assigning directly would open the new store while the old one was still open. Closing
        // first means that what is read next came from the file.
        store.reset();
        store = Kind::open(dir.path);
    }
    // Members are destroyed in reverse order, so the store closes before its directory is deleted.
    // The log is likewise made before SetUp opens the first store and catches that open's errors.
    TempDir dir;
    wyr::LogCapture log;
    std::unique_ptr<KeyValueStore> store;
};

using StoreKinds = ::testing::Types<MemoryKind, SqliteKind>;
TYPED_TEST_SUITE(StoreContract, StoreKinds);

// The length is given because the constructor would otherwise stop at the zero byte, after 8
// bytes. The 17 are 8 before it, the zero itself, "after " and the two bytes of one UTF-8 letter.
const std::string kOddText("line\nnul\0after \xC3\xBC", 17);

// After act, has, asInt and asText are what hasKey, getInt and getString must give for key. A
// getter of the wrong kind gives its default, 0 or empty text, so only has tells a stored 0 from
// an absent key.
struct Case {
    const char* name;
    std::function<void(KeyValueStore&)> act;
    std::string key;
    bool has;
    int asInt;
    std::string asText;
};

// The last set decides both value and kind, and nothing is converted: after setInt("x", 3) and
// setString("x", "3"), getInt gives 0, not 3.
const std::vector<Case> kCases = {
    {"absent", [](KeyValueStore&) {}, "missing", false, 0, ""},
    {"int", [](KeyValueStore& s) { s.setInt("level", 7); }, "level", true, 7, ""},
    {"text", [](KeyValueStore& s) { s.setString("name", "Ada"); }, "name", true, 0, "Ada"},
    {"overwrite int", [](KeyValueStore& s) { s.setInt("x", 1), s.setInt("x", -5); }, "x", true, -5,
     ""},
    {"overwrite text", [](KeyValueStore& s) { s.setString("x", "a"), s.setString("x", "b"); }, "x",
     true, 0, "b"},
    {"int then text", [](KeyValueStore& s) { s.setInt("x", 3), s.setString("x", "3"); }, "x", true,
     0, "3"},
    {"text then int", [](KeyValueStore& s) { s.setString("x", "3"), s.setInt("x", 4); }, "x", true,
     4, ""},
    {"int min", [](KeyValueStore& s) { s.setInt("lo", INT_MIN); }, "lo", true, INT_MIN, ""},
    {"int max", [](KeyValueStore& s) { s.setInt("hi", INT_MAX); }, "hi", true, INT_MAX, ""},
    {"int zero is present", [](KeyValueStore& s) { s.setInt("z", 0); }, "z", true, 0, ""},
    {"empty text is present", [](KeyValueStore& s) { s.setString("e", ""); }, "e", true, 0, ""},
    {"odd bytes", [](KeyValueStore& s) { s.setString("odd", kOddText); }, "odd", true, 0, kOddText},
    {"empty key", [](KeyValueStore& s) { s.setInt("", 9); }, "", true, 9, ""},
    {"prefix is another key", [](KeyValueStore& s) { s.setInt("ab", 1); }, "a", false, 0, ""},
};

TYPED_TEST(StoreContract, TableOfCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        this->fresh();
        c.act(*this->store);
        // The second pass repeats the checks after a reopen; for the memory store it looks at the
        // same object again. The reopen that ends the second pass is harmless, as fresh() replaces
        // the store next.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "live" : "reopened");
            EXPECT_EQ(this->store->hasKey(c.key), c.has);
            EXPECT_EQ(this->store->getInt(c.key), c.asInt);
            EXPECT_EQ(this->store->getString(c.key), c.asText);
            this->reopen();
        }
    }
    // The log spans all the cases, so reading an absent key or one of the other kind must not log
    // an error either.
    EXPECT_TRUE(this->log.errors().empty());
}

// Byte order puts "B" (0x42) before "a" (0x61), "a" before its extension "a2", and the UTF-8
// letter (0xC3) last. A comparison of signed chars would put that one first, and one that ignores
// case would misplace "B".
TYPED_TEST(StoreContract, EntriesAreSortedBytewiseWithTheirKinds) {
    auto& s = *this->store;
    s.setInt("b", 2);
    s.setString("\xC3\xA4", "umlaut");
    s.setString("a", "first");
    s.setInt("B", -1);
    s.setInt("a2", 3);
    s.setInt("a", 1);  // replaces the text
    std::vector<KeyValueStore::Entry> want = {
        {"B", true, -1, ""},
        {"a", true, 1, ""},
        {"a2", true, 3, ""},
        {"b", true, 2, ""},
        {"\xC3\xA4", false, 0, "umlaut"},
    };
    EXPECT_EQ(s.entries(), want);
    // For SQLite this destroys the object s refers to, so the next line goes through this->store.
    this->reopen();
    EXPECT_EQ(this->store->entries(), want);
}

// ---- SQLite file behaviour

class SqliteStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<KeyValueStore> open() { return wyr::openSqliteStore(db.string()); }
    // db is initialised from dir.path, so dir must be declared first. Tests may point db
    // elsewhere, and open() uses its value at the time of the call.
    TempDir dir;
    fs::path db = dir.path / "progress.db";
};

TEST_F(SqliteStoreTest, EverySetIsOnDiskBeforeItReturns) {
    auto store = open();
    store->setInt("coins", 41);
    // The store is still open here. A second connection sees only committed data, so finding the
    // value shows that the set did not leave a transaction pending.
    EXPECT_EQ(rawQuery(db, "SELECT ivalue FROM kv WHERE key = 'coins'"), "41");
    store->setString("coins", "many");
    EXPECT_EQ(rawQuery(db, "SELECT tvalue FROM kv WHERE key = 'coins'"), "many");
    EXPECT_EQ(rawQuery(db, "PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteStoreTest, CreatesMissingParentDirectories) {
    db = dir.path / "a" / "b" / "progress.db";
    wyr::LogCapture cap;
    // The temporary store closes at the end of this statement, so the next open has to read the
    // value from disk.
    open()->setInt("k", 1);
    EXPECT_EQ(open()->getInt("k"), 1);
    EXPECT_TRUE(cap.errors().empty());
}

// apply is given the path of a closed, healthy database and changes it in place or replaces it.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

// Each leaves at db something the store must not use; a good store with keys is made first so
// a damaged one that still loads would show them.
const std::vector<Damage> kDamages = {
    {"garbage bytes",
     [](const fs::path& p) {
         // A fixed formula makes the same bytes on each run: the first is 13, the second (7919 +
         // 13) % 251 = 151.
         std::string junk(5000, '\0');
         for (size_t i = 0; i < junk.size(); ++i)
             junk[i] = static_cast<char>((i * 7919 + 13) % 251);
         writeBytes(p, junk);
     }},
    {"short text file", [](const fs::path& p) { writeBytes(p, "not a database\n"); }},
    {"trashed pages",
     [](const fs::path& p) {
         std::string bytes = readBytes(p);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // The first 4096 bytes, with the file header, stay as they were, so the file still looks
         // like a database until its later pages are read. The size check above makes sure there
         // are such pages.
         for (size_t i = 4096; i < bytes.size(); i += 3) bytes[i] = '\x5a';
         writeBytes(p, bytes);
     }},
    // Reads still work; only the integrity check sees the page that belongs to nothing.
    {"page that belongs to nothing",
     [](const fs::path& p) {
         // The header keeps the page size big-endian in bytes 16 and 17: 0x10 and 0x00 give 16 *
         // 256 + 0 = 4096. The casts keep a byte above 127 from turning negative.
         std::string bytes = readBytes(p);
         const size_t pageSize =
             (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
         ++bytes[31];  // page count in the header (big-endian), small enough not to carry
         // The file grows by the one page that the count gained, so header and length still agree
         // and neither gives the damage away.
         writeBytes(p, bytes + std::string(pageSize, '\0'));
     }},
    {"another program's tables",
     [](const fs::path& p) {
         fs::remove(p);
         rawExec(p, "CREATE TABLE scores(id INTEGER, points INTEGER)");
     }},
    {"kv with other columns",
     [](const fs::path& p) {
         fs::remove(p);
         rawExec(p, "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT)");
     }},
    {"row of unknown kind",
     [](const fs::path& p) { rawExec(p, "UPDATE kv SET kind = 7 WHERE key = 'k1'"); }},
    {"integer out of range",
     [](const fs::path& p) {
         // 5000000000 fits SQLite's 64-bit integers but not an int, whose maximum is 2147483647.
         // Cutting it down would return a wrong number, so the file counts as unusable.
         rawExec(p, "UPDATE kv SET kind = 0, ivalue = 5000000000, tvalue = NULL WHERE key = 'k1'");
     }},
    // A WAL left beside a fresh file would be replayed into it, bringing the old pages back.
    {"garbage with a WAL beside it",
     [](const fs::path& p) {
         sqlite3* h = nullptr;
         ASSERT_EQ(sqlite3_open(p.c_str(), &h), SQLITE_OK);
         // Closing the last connection normally copies the WAL into the database and deletes it.
         // This setting leaves it on disk, with the update below still in it.
         sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
         sqlite3_exec(h, "UPDATE kv SET tvalue = 'w'", nullptr, nullptr, nullptr);
         sqlite3_close(h);
         // Without a filled WAL this case would only repeat the plain garbage ones.
         ASSERT_GT(fs::file_size(p.string() + "-wal"), 0u);
         writeBytes(p, "garbage");
     }},
};

TEST_F(SqliteStoreTest, UnusableFileIsMovedAsideIntactAndAFreshStoreStarts) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        // A directory for each case keeps the count of moved-aside files at one.
        TempDir caseDir;
        db = caseDir.path / "progress.db";
        {
            // The block closes the store before the damage is done. The 400 rows make the file
            // long enough for the page cases.
            auto good = open();
            for (int i = 0; i < 400; ++i) good->setString(numbered("k", i), std::string(60, 'v'));
        }
        d.apply(db);
        // Taken after the damage: the moved copy must match the damaged bytes, not the healthy
        // ones. The WAL is noted now too, because open() may move it or make a new one.
        const std::string before = readBytes(db);
        const fs::path wal = db.string() + "-wal";
        const bool hadWal = fs::exists(wal);
        const std::string walBefore = hadWal ? readBytes(wal) : "";

        wyr::LogCapture cap;
        auto store = open();
        std::vector<fs::path> aside = movedAside(caseDir.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), before);
        if (hadWal) {
            EXPECT_EQ(readBytes(aside[0].string() + "-wal"), walBefore);
        }
        std::vector<std::string> errors = cap.errors();
        ASSERT_EQ(errors.size(), 1u);
        // The moved file's name begins with the original path, so the space after it is what shows
        // that the original is named on its own.
        EXPECT_NE(errors[0].find(db.string() + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];

        EXPECT_TRUE(store->entries().empty());
        store->setInt("fresh", 1);
        store.reset();
        // Drops the expected line about the move, so the check below counts only what the second
        // open logs. That open must find a sound store and move nothing more.
        cap.clear();
        EXPECT_EQ(open()->getInt("fresh"), 1);
        EXPECT_TRUE(cap.errors().empty());
        EXPECT_EQ(movedAside(caseDir.path).size(), 1u);
    }
}

TEST_F(SqliteStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    wyr::LogCapture cap;
    for (int round = 0; round < 3; ++round) {
        // The files differ in their seventh character, so a lost or overwritten copy shows in the
        // contents. Rounds within the same second would get the same timestamp, which the names
        // must then tell apart by a suffix.
        writeBytes(db, numbered("junk #", round) + std::string(600, '!'));
        open();
    }
    std::vector<fs::path> aside = movedAside(dir.path);
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (auto& p : aside) contents.push_back(readBytes(p).substr(0, 7));
    // The order of the names need not follow the rounds, so the contents are sorted before they
    // are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"junk #0", "junk #1", "junk #2"}));
    EXPECT_EQ(cap.errors().size(), 3u);
}

// The directory must be moved whole, with the file inside it, and leave its name free for a
// regular database file.
TEST_F(SqliteStoreTest, DirectoryInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(db);
    writeBytes(db / "inside.txt", "keep me");
    wyr::LogCapture cap;
    auto store = open();
    std::vector<fs::path> aside = movedAside(dir.path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0] / "inside.txt"), "keep me");
    EXPECT_EQ(cap.errors().size(), 1u);
    store->setInt("k", 5);
    store.reset();
    EXPECT_TRUE(fs::is_regular_file(db));
    EXPECT_EQ(open()->getInt("k"), 5);
}

TEST_F(SqliteStoreTest, NoWritableLocationFallsBackToMemory) {
    // A regular file in the parent's place stops the store for root as well, which permissions
    // alone would not.
    writeBytes(dir.path / "blocker", "a file where a directory should be");
    db = dir.path / "blocker" / "progress.db";
    wyr::LogCapture cap;
    auto store = open();
    EXPECT_NE(dynamic_cast<wyr::MemoryStore*>(store.get()), nullptr);
    store->setInt("k", 3);
    EXPECT_EQ(store->getInt("k"), 3);
    std::vector<std::string> errors = cap.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(db.string()), std::string::npos) << errors[0];
    EXPECT_EQ(readBytes(dir.path / "blocker"), "a file where a directory should be");
}

// Another process holding the file is no reason to throw its progress away.
TEST_F(SqliteStoreTest, BusyFileIsLeftUntouched) {
    open()->setInt("kept", 12);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    // With locking_mode=EXCLUSIVE the lock outlasts the COMMIT and is held until the connection
    // closes, so the store finds the file busy although no transaction is open.
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE kv SET ivalue = 13 WHERE key = 'kept'; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        wyr::LogCapture cap;
        auto store = open();
        EXPECT_NE(dynamic_cast<wyr::MemoryStore*>(store.get()), nullptr);
        EXPECT_EQ(cap.errors().size(), 1u);
        EXPECT_TRUE(movedAside(dir.path).empty());
    }
    sqlite3_close(holder);
    // 13 is the holder's value: the file is the same one, and the run in memory wrote nothing to
    // it.
    EXPECT_EQ(open()->getInt("kept"), 13);
}

// A child commits key i = i in a loop and reports each i after its set returns; SIGKILL lands
// mid-run. Every reported key must be there and the file must open as a sound store.
TEST_F(SqliteStoreTest, CommittedKeysSurviveSigkill) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        auto store = open();
        for (int i = 0;; ++i) {
            store->setInt(numbered("key", i), i);
            // An int is far below the size up to which pipe writes are atomic, so the parent never
            // reads half a number. The write comes after setInt returns, so a number in the pipe
            // stands for a finished set.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    // While the parent held this end open, read below would never report end of file.
    close(fds[1]);
    int last = -1, got = 0;
    while (read(fds[0], &got, sizeof got) == sizeof got) {
        last = got;
        // The loop goes on after the kill to drain what the child had already reported, so last
        // can end above 1500. It equals 1500 only once, so one signal is sent.
        if (last == 1500) kill(child, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
    ASSERT_GE(last, 1500);

    wyr::LogCapture cap;
    {
        auto store = open();
        EXPECT_TRUE(cap.errors().empty());
        EXPECT_TRUE(movedAside(dir.path).empty());
        int missing = 0;
        for (int i = 0; i <= last; ++i) {
            std::string key = numbered("key", i);
            missing += !(store->hasKey(key) && store->getInt(key) == i);
        }
        // A single lost key or wrong value fails the test; counting them avoids a failure line for
        // each of 1500 keys or more.
        EXPECT_EQ(missing, 0);
        // At most the one set that committed but was not reported yet.
        EXPECT_LE(store->entries().size(), static_cast<size_t>(last) + 2);
    }
    EXPECT_EQ(rawQuery(db, "PRAGMA integrity_check"), "ok");
}

// A sound file that cannot be used this run (for a reason outside it) is never moved aside: the
// run goes on in memory from what it holds, with one line saying progress is not being saved.
// Each case opens in a child, as some change the process (file size limit, user).
struct Opened {
    int isMemory = -1;
    int kept = -1;
    int notSavedLines = 0;
    int errorLines = 0;
};

// Root reads and writes anywhere: such cases play as nobody.
void dropRoot() {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (getuid() == 0 && setgid(65534) == 0) (void)!setuid(65534);
}

// Runs setup and then opens the store in a forked child, so whatever setup changes ends with that
// child. The result comes back through a pipe.
template <class Setup>
Opened openInChild(const fs::path& db, Setup setup) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setup();
        Opened o;
        wyr::LogCapture cap;
        auto store = wyr::openSqliteStore(db.string());
        o.isMemory = dynamic_cast<wyr::MemoryStore*>(store.get()) != nullptr;
        o.kept = store->getInt("kept");
        for (const std::string& e : cap.errors()) {
            ++o.errorLines;
            o.notSavedLines += e.starts_with("Progress is not being saved: " + db.string());
        }
        (void)!write(fds[1], &o, sizeof o);
        // Returning would let the child carry on as a second test run and delete the directory
        // that the parent still uses.
        _exit(0);
    }
    close(fds[1]);
    Opened o;
    // A child that died early leaves only end of file, so the short read resets the result to its
    // -1 defaults and the test fails on them.
    if (read(fds[0], &o, sizeof o) != sizeof o) o = {};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return o;
}

TEST_F(SqliteStoreTest, SoundFileThatCannotBeUsedIsLeftAloneAndTheRunIsNotSaved) {
    const struct {
        const char* name;
        std::function<void(const fs::path& db)> arrange;  // in the parent
        std::function<void()> inChild;
        std::function<void(const fs::path& db)> undo;
    } cases[] = {
        {"-wal is not a file",
         [](const fs::path& db) { fs::create_directory(db.string() + "-wal"); }, [] {},
         [](const fs::path& db) { fs::remove(db.string() + "-wal"); }},
        {"-shm of another user",
         [](const fs::path& db) {
             // The temporary directory may be closed to other users. Opening it and the database
             // leaves the -shm file as the one thing the child cannot use.
             fs::permissions(db.parent_path(), fs::perms::all);
             fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::group_write |
                                     fs::perms::others_read | fs::perms::others_write);
             writeBytes(db.string() + "-shm", std::string(32768, '\0'));
             fs::permissions(db.string() + "-shm", fs::perms::owner_read | fs::perms::owner_write);
         },
         [] { dropRoot(); }, [](const fs::path& db) { fs::remove(db.string() + "-shm"); }},
        {"full disk", [](const fs::path&) {},
         [] {
             // Writing past the limit raises SIGXFSZ, which would kill the child. Ignored, it lets
             // the write fail with an error as a full disk does. The limit covers regular files
             // only, so the report still gets through the pipe.
             signal(SIGXFSZ, SIG_IGN);
             rlimit none{0, 0};
             setrlimit(RLIMIT_FSIZE, &none);
         },
         [](const fs::path&) {}},
        {"read-only directory",
         [](const fs::path& db) {
             fs::permissions(db.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::group_read | fs::perms::group_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
         },
         [] { dropRoot(); },
         [](const fs::path& db) { fs::permissions(db.parent_path(), fs::perms::owner_all); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty directory, so nothing from the previous one can affect
        // it.
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        open()->setInt("kept", 12);
        ASSERT_FALSE(fs::exists(db.string() + "-wal"));  // checkpointed at close
        const std::string before = readBytes(db);
        c.arrange(db);
        Opened o = openInChild(db, c.inChild);
        // Undone before the checks, because the last of them opens the store again and needs a
        // usable location.
        c.undo(db);
        EXPECT_EQ(o.isMemory, 1);
        // The memory store has to start from the file's contents, so 12 is expected, not the 0 of
        // an empty store.
        EXPECT_EQ(o.kept, 12);
        EXPECT_EQ(o.notSavedLines, 1);
        EXPECT_EQ(o.errorLines, 1);
        EXPECT_TRUE(movedAside(dir.path).empty());
        EXPECT_EQ(readBytes(db), before);
        EXPECT_EQ(open()->getInt("kept"), 12);
    }
}

TEST_F(SqliteStoreTest, RacingFirstLaunchesAllKeepTheirKeys) {
    constexpr int kLaunches = 8;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kLaunches; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            // A read on the gate ends only when no process holds its write end, so each child must
            // give up its inherited copy or all would wait forever.
            close(gate[1]);
            char go;
            (void)!read(gate[0], &go, 1);  // all start together
            wyr::LogCapture cap;
            auto store = open();
            store->setInt(numbered("launch", i), i);
            const bool sound =
                !dynamic_cast<wyr::MemoryStore*>(store.get()) && cap.errors().empty();
            // Leaves without closing the store, so the set must already be committed for the
            // parent to find the key afterwards.
            _exit(sound ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // end of file: every child goes
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a launch did not get the file";
    }
    EXPECT_TRUE(movedAside(dir.path).empty());
    auto store = open();
    for (int i = 0; i < kLaunches; ++i) EXPECT_EQ(store->getInt(numbered("launch", i)), i);
}

}  // namespace
