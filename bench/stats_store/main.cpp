// Answers per second of the statistics store against bare loops doing the same storage work,
// measured in the same run: SQLite with 8 processes on one file, Redis with 64 connections
// unpipelined and pipelined. Every run reads its counters back: a lost answer fails the bench.
//
//   build/release/bench/bench_stats_store [--scale F] [--only sqlite|redis]
//   build/release/bench/bench_stats_store --shards N [--proxies-per-shard K] [--scale F]
//
// Starts its own redis-server on a free loopback port (the Redis rows are skipped without it).
// With --shards, only the sharded rows: N servers and twemproxy (nutcracker) processes in front
// of 1, 2, 4 ... N of them, 64 connections at depth 1 spread over the proxies.
#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/log.h"
#include "platform/remote_db/remote_db.h"

namespace {

using namespace wyr::remote_db;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One answer as the game sends it, a vote for the left option. Both children start at 50 when
// missing, and the zero delta on "right" still creates it, so after N answers a fresh node must
// read left = 50 + N and right = 50. The exactness checks below rest on these numbers.
const std::vector<Increment> kAnswer{{"left", 50, 1}, {"right", 50, 0}};

// One line of the final table. `exact` says whether the counters read back after the run held
// every increment; `baseline` is an index rather than a pointer because `rows` reallocates as it
// grows.
struct Row {
    std::string name;
    long answers = 0;
    double seconds = 0;
    bool exact = false;
    int baseline = -1;  // index of the row this one is compared with
    // A row without a time gets rate 0 instead of a division by zero.
    double rate() const { return seconds > 0 ? answers / seconds : 0; }
};

// The results of every section gather here in print order. A baseline has to be added before the
// rows compared with it, so the benches take rows.size() just before adding it and use that as its
// index.
std::vector<Row> rows;
bool anyLost = false;

// One inexact row sets `anyLost` for the rest of the run, and that flag decides the exit code.
void add(Row row) {
    if (!row.exact) anyLost = true;
    rows.push_back(std::move(row));
}

// Every row so far, each with its share of the row it is compared with.
void printRows() {
    std::printf("%-70s %10s %8s %12s %8s %6s\n", "case", "answers", "seconds", "answers/s", "ratio",
                "exact");
    for (const Row& r : rows) {
        // The percentage is cut, not rounded: 13,990 answers/s against a baseline of 20,000 is
        // 69.95 and prints as "69 %".
        std::string ratio =
            r.baseline >= 0
                ? std::to_string(static_cast<int>(
                      100 * r.rate() / rows[static_cast<std::size_t>(r.baseline)].rate())) +
                      " %"
                : "base";
        std::printf("%-70s %10ld %8.3f %12.0f %8s %6s\n", r.name.c_str(), r.answers, r.seconds,
                    r.rate(), ratio.c_str(), r.exact ? "yes" : "LOST");
    }
}

// ---------------------------------------------------------------------------------------------
// SQLite

// The back end's busy strategy, so the baseline differs only by the client around it.
int onBusy(void* start, int count) {
    auto* since = static_cast<Clock::time_point*>(start);
    // SQLite passes the number of earlier calls for the same lock wait, so 0 marks a new wait and
    // restarts the five-second limit. The time lives with the caller, one per connection.
    if (count == 0) *since = Clock::now();
    // Returning 0 ends the wait, and the blocked statement then fails with SQLITE_BUSY; returning
    // 1 makes SQLite try the lock again.
    if (Clock::now() - *since >= 5s) return 0;
    // The wait backs off in steps: 200 bare yields for locks held very briefly, then 800 sleeps of
    // 50 us (at least 40 ms together), then sleeps of 1 ms.
    if (count < 200) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(count < 1000 ? 50 : 1000));
    }
    return 1;
}

// N processes start together on a pipe barrier; returns the wall time until all have exited.
double forkAll(int processes, const std::function<bool()>& prepare,
               const std::function<bool()>& work, bool& ok) {
    // Each child writes one byte to `ready` once prepared and blocks reading one from `go`. The
    // parent collects all the ready bytes before it starts the clock, so opening files and
    // connections stays out of the measured time.
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) std::abort();
    std::vector<pid_t> pids;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            // A child whose preparation failed still reports ready, otherwise the parent would
            // wait for its byte; the failure travels in the exit code instead.
            bool fine = prepare();
            char c = 1;
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
            fine = work() && fine;
            // _exit skips the parent's atexit handlers and stdio buffers, which the child
            // inherited by fork and would otherwise run or flush a second time. It also runs no
            // destructors, so `work` has to close what it opened.
            _exit(fine ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (int p = 0; p < processes; ++p) {
        char c;
        if (read(ready[0], &c, 1) != 1) std::abort();
    }
    auto start = Clock::now();
    // One byte per child in a single write: each child takes exactly one, so 8 bytes release 8
    // processes.
    std::string bytes(static_cast<std::size_t>(processes), '\1');
    if (write(go[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        // The wait comes before `ok` is consulted, so every child is reaped even after one has
        // failed. A child killed by a signal counts as failed too.
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    return seconds;
}

// Reads the counter through the client for both the bare and the client rows. A missing child
// gives -1, which can never equal an expected total of 50 or more.
std::int64_t sqliteLeft(const std::string& file, const std::string& path) {
    Settings s;
    s.stats = "sqlite:" + file;
    Database db(s);
    auto t = db.getReference(path).getValueAsync();
    t.wait(10s);
    return t.result().childValue("left").value_or(-1);
}

void benchSqlite(const std::string& dir, int processes, int perProcess) {
    const long total = static_cast<long>(processes) * perProcess;
    const std::string file = dir + "/stats.sqlite";

    // Bare: the same transaction the back end runs, straight on sqlite3.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    Clock::time_point busySince;
    // Runs in the child, after the fork, because an SQLite connection must not be carried across
    // one. `db`, `upsert` and `busySince` are captured by reference, but each process has its own
    // copy of them. The prepare succeeds only if the stats table already exists.
    auto prepareBare = [&] {
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
        sqlite3_busy_handler(db, onBusy, &busySince);
        // In WAL mode with synchronous=NORMAL a commit does not wait for a disk sync; syncs come
        // with checkpoints. The journal mode is stored in the file, while synchronous belongs to
        // the connection and has to be set by each process.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                     nullptr);
        return sqlite3_prepare_v2(db,
                                  "INSERT INTO stats (path, child, value) VALUES (?1, ?2, ?3 + ?4)"
                                  " ON CONFLICT (path, child) DO UPDATE SET value = value + ?4"
                                  " WHERE typeof(value) = 'integer' RETURNING value",
                                  -1, &upsert, nullptr) == SQLITE_OK;
    };
    auto bare = [&] {
        for (int i = 0; i < perProcess; ++i) {
            // IMMEDIATE takes the write lock at the start, so competing processes queue here in
            // the busy handler. A transaction that began as a reader and upgraded later could be
            // refused with SQLITE_BUSY without the handler being asked.
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
            for (const Increment& inc : kAnswer) {
                // SQLITE_STATIC tells SQLite not to copy the text, which holds because the literal
                // and the strings in `kAnswer` outlive the statement.
                sqlite3_bind_text(upsert, 1, "bare/Question1", -1, SQLITE_STATIC);
                sqlite3_bind_text(upsert, 2, inc.child.c_str(), -1, SQLITE_STATIC);
                // The first upsert of "left" inserts 50 + 1 = 51; later ones take the conflict
                // branch and add only the delta, giving 52, 53 and so on.
                sqlite3_bind_int64(upsert, 3, inc.startIfMissing);
                sqlite3_bind_int64(upsert, 4, inc.delta);
                // RETURNING hands back the new value as a row, so the statement is stepped until
                // no row is left, and it must be reset before the next child can be bound.
                while (sqlite3_step(upsert) == SQLITE_ROW) {
                }
                sqlite3_reset(upsert);
            }
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        }
        // Closing happens inside the timed work, as it does in the client's version, so both sides
        // pay for it.
        sqlite3_finalize(upsert);
        sqlite3_close(db);
        return true;
    };

    // The client: one Database per process, each answer awaited like the game does.
    std::unique_ptr<Database> client;
    // Runs in each child so that every process opens its own client, and once in the parent before
    // any fork to set up the file.
    auto prepareClient = [&] {
        Settings s;
        s.stats = "sqlite:" + file;
        client = std::make_unique<Database>(s);
        auto t = client->checkAsync();
        return t.wait(10s) && t.result() == DependencyStatus::Available;
    };
    auto viaClient = [&] {
        auto ref = client->getReference("client/Question1");
        bool fine = true;
        for (int i = 0; i < perProcess; ++i) {
            auto t = ref.incrementChildrenAsync(kAnswer);
            // The wait stands first in the condition, so each answer is awaited before the next is
            // sent even after an earlier one has failed.
            fine = t.wait(30s) && t.isSucceeded() && fine;
        }
        // The child leaves through _exit, which would not destroy the client, so it is closed
        // explicitly here.
        client.reset();
        return fine;
    };

    // This has to come before the first bare run, whose INSERT cannot be prepared without the
    // table.
    prepareClient();  // creates the file and table
    // The parent drops its connection before forking, so no child inherits an open database.
    client.reset();
    // Alternate to even out any drift of the machine; the best of each is reported.
    Row b{"sqlite  bare upsert transaction, " + std::to_string(processes) + " processes"};
    Row c{"sqlite  remote_db, " + std::to_string(processes) + " processes"};
    // A start value larger than any real run, so the first round's time replaces it in std::min.
    b.seconds = c.seconds = 1e9;
    bool okB = true, okC = true;
    for (int round = 0; round < 3; ++round) {
        bool ok;
        b.seconds = std::min(b.seconds, forkAll(processes, prepareBare, bare, ok));
        okB = okB && ok;
        c.seconds = std::min(c.seconds, forkAll(processes, prepareClient, viaClient, ok));
        okC = okC && ok;
    }
    b.answers = c.answers = total;
    // All three rounds add to the same node, so the start value counts once and the answers three
    // times: 8 processes with 6,000 answers each make 48,000 a round, and the counter must read 50
    // + 144,000 = 144,050.
    b.exact = okB && sqliteLeft(file, "bare/Question1") == 50 + 3 * total;
    c.exact = okC && sqliteLeft(file, "client/Question1") == 50 + 3 * total;
    int bi = static_cast<int>(rows.size());
    add(b);
    c.baseline = bi;
    add(c);
}

// ---------------------------------------------------------------------------------------------
// Redis

std::string findRedisServer() {
    // Only these fixed folders are searched, not PATH. An empty result means no executable was
    // found, and the callers then leave the Redis rows out.
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
        std::string p = std::string(dir) + "/redis-server";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The address was zero-initialised, so its port is 0 and the kernel picks a free one;
    // getsockname then tells which. The socket is closed so that the server can bind the same
    // port.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

pid_t startRedis(const std::string& binary, int port) {
    std::string portText = std::to_string(port);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Without daemonizing, the server stays the direct child, so the pid returned here is the
        // one to signal and wait for.
        execl(binary.c_str(), binary.c_str(), "--port", portText.c_str(), "--bind", "127.0.0.1",
              "--save", "", "--appendonly", "no", "--daemonize", "no", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The server needs a moment before it listens, so connecting is tried up to 100 times with 50
    // ms between tries, about five seconds. After that the child is killed and reaped, and the
    // caller gets -1.
    for (int i = 0; i < 100; ++i) {
        redisContext* c = redisConnect("127.0.0.1", port);
        bool up = c && !c->err;
        if (c) redisFree(c);
        if (up) return pid;
        std::this_thread::sleep_for(50ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Runs `work(thread)` on `threads` threads released together; returns the wall time.
double runThreads(int threads, const std::function<void(int)>& prepare,
                  const std::function<void(int)>& work) {
    // The barrier for threads: each one prepares, counts itself in `ready` and spins until `go`.
    // Preparation and work run on the same thread, with only the work inside the clock.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    Clock::time_point start;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop goes on changing it; the rest can be captured
        // by reference because every thread is joined before this function returns.
        pool.emplace_back([&, t] {
            prepare(t);
            ready++;
            while (!go.load()) std::this_thread::yield();
            work(t);
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    // The clock is read before `go` is set, so no thread can do work that is not timed. It stops
    // when the slowest thread has been joined.
    start = Clock::now();
    go = true;
    for (auto& t : pool) t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// HGET answers with a string even for a counter, hence the two reply types. A missing key or an
// error reply leaves -1. The command is used as hiredis's format string, so a key put into it must
// contain no spaces or percent signs.
long long redisInt(int port, const char* cmd) {
    redisContext* c = redisConnect("127.0.0.1", port);
    auto* r = static_cast<redisReply*>(redisCommand(c, cmd));
    long long v = -1;
    if (r && r->type == REDIS_REPLY_STRING) v = std::atoll(r->str);
    if (r && r->type == REDIS_REPLY_INTEGER) v = r->integer;
    if (r) freeReplyObject(r);
    redisFree(c);
    return v;
}

// Bare HINCRBY, `depth` commands per round trip on each connection; connection t goes to
// ports[t % size] (a server, or proxies in front of one). Returns seconds, or -1 when the
// counter does not hold every increment.
double bareHincrby(const std::vector<int>& ports, int threads, int depth, int perThread,
                   const std::string& key) {
    const int port = ports.front();
    std::vector<redisContext*> raw(static_cast<std::size_t>(threads));
    std::atomic<bool> ok{true};
    double seconds = runThreads(
        threads,
        [&](int t) {
            raw[static_cast<std::size_t>(t)] =
                redisConnect("127.0.0.1", ports[static_cast<std::size_t>(t) % ports.size()]);
        },
        [&](int t) {
            redisContext* c = raw[static_cast<std::size_t>(t)];
            for (int sent = 0; sent < perThread; sent += depth) {
                // The last batch may be short: 50 commands at depth 32 go out as 32 and then 18.
                int n = std::min(depth, perThread - sent);
                // Appending only fills the connection's output buffer. The first redisGetReply
                // below sends the whole batch and then reads, which makes it one round trip.
                for (int i = 0; i < n; ++i) redisAppendCommand(c, "HINCRBY %s left 1", key.c_str());
                for (int i = 0; i < n; ++i) {
                    void* r = nullptr;
                    // An error reply from the server still returns REDIS_OK, so it is the counter
                    // read back at the end that shows an increment that was refused.
                    if (redisGetReply(c, &r) != REDIS_OK) ok = false;
                    freeReplyObject(r);
                }
            }
            redisFree(c);
        });
    const long total = static_cast<long>(threads) * perThread;
    // The counter has no start value here, so it must equal the total exactly. That needs a key no
    // earlier run has used.
    return ok && redisInt(port, ("HGET " + key + " left").c_str()) == total ? seconds : -1;
}

// The client, one Database per thread, `depth` answers in flight; same return as above.
double viaClient(int port, int threads, int depth, int perThread, RedisIncrement mode,
                 bool skipSeenDefaults, const std::string& path) {
    // The clients live outside the threads' lambdas because one lambda opens them and the other
    // uses them. They are destroyed only after the time has been taken.
    std::vector<std::unique_ptr<Database>> dbs(static_cast<std::size_t>(threads));
    std::atomic<bool> ok{true};
    double seconds = runThreads(
        threads,
        [&](int t) {
            Settings s;
            s.stats = "redis://127.0.0.1:" + std::to_string(port);
            s.redisIncrement = mode;
            s.redisSkipSeenDefaults = skipSeenDefaults;
            // The client's pipeline limit follows the depth, so that it matches the batch size of
            // the bare loop.
            s.maxPipeline = depth;
            auto& db = dbs[static_cast<std::size_t>(t)];
            db = std::make_unique<Database>(s);
            // Waiting for the check here puts the connection set-up before the start signal.
            auto check = db->checkAsync();
            if (!check.wait(10s) || check.result() != DependencyStatus::Available) ok = false;
        },
        [&](int t) {
            auto ref = dbs[static_cast<std::size_t>(t)]->getReference(path);
            std::vector<Task<DataSnapshot>> window;
            for (int sent = 0; sent < perThread; sent += depth) {
                int n = std::min(depth, perThread - sent);
                for (int i = 0; i < n; ++i) window.push_back(ref.incrementChildrenAsync(kAnswer));
                // The whole batch is awaited before the next one is sent, as in the bare loop, so
                // `depth` is the most that is ever in flight and not a constantly refilled window.
                for (auto& task : window)
                    if (!task.wait(30s) || !task.isSucceeded()) ok = false;
                window.clear();
            }
        });
    dbs.clear();
    const long total = static_cast<long>(threads) * perThread;
    // Redis is asked directly, past the client, under the key the client writes: "wyr:" and the
    // path. With 64 threads of 2,000 answers, left must be 128,050 while right stays at its start
    // value of 50.
    bool exact = ok && redisInt(port, ("HGET wyr:" + path + " left").c_str()) == 50 + total &&
                 redisInt(port, ("HGET wyr:" + path + " right").c_str()) == 50;
    return exact ? seconds : -1;
}

// Rounds alternate between the bare loop and the client paths; the best time of each is kept,
// so a moment of load elsewhere on the machine does not decide the ratio.
void benchRedis(int port, int threads, int depth, int perThread, int rounds) {
    const long total = static_cast<long>(threads) * perThread;
    const std::string where =
        std::to_string(threads) + " connections, depth " + std::to_string(depth);
    // One way for the client to do the increment, measured as a row of its own.
    struct Path {
        std::string name;
        RedisIncrement mode;
        bool skipSeenDefaults;
    };
    const std::vector<Path> paths{
        {"pipeline", RedisIncrement::Pipeline, true},
        {"pipeline, HSETNX every time", RedisIncrement::Pipeline, false},
        {"function", RedisIncrement::Function, true},
    };
    Row base{"redis   bare HINCRBY, " + where, total, 1e9, true};
    std::vector<Row> client;
    for (const Path& p : paths)
        client.push_back(Row{"redis   remote_db " + p.name + ", " + where, total, 1e9, true});
    // A failed round marks the row inexact for good, even if later rounds succeed; a good round
    // can only lower the time.
    auto keep = [](Row& row, double seconds) {
        if (seconds < 0) {
            row.exact = false;
        } else {
            row.seconds = std::min(row.seconds, seconds);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // Depth and round go into every key, as in "raw:d32r1", and the client paths add their own
        // index. Each run therefore starts on a missing node; a reused one would already hold the
        // earlier answers and fail the exact comparison.
        const std::string tag = "d" + std::to_string(depth) + "r" + std::to_string(round);
        keep(base, bareHincrby({port}, threads, depth, perThread, "raw:" + tag));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            keep(client[i], viaClient(port, threads, depth, perThread, paths[i].mode,
                                      paths[i].skipSeenDefaults,
                                      "questions/p" + std::to_string(i) + "_" + tag));
        }
    }
    int bi = static_cast<int>(rows.size());
    add(base);
    for (Row& row : client) {
        row.baseline = bi;
        add(row);
    }
}

// ---------------------------------------------------------------------------------------------
// Shards behind twemproxy

std::string findNutcracker() {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        std::string p = std::string(dir) + "/nutcracker";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// The default pid of -1 is also what startProxy returns for a proxy that did not come up.
struct Proxy {
    pid_t pid = -1;
    int port = 0;
};

// One nutcracker in front of `servers`, with the README's pool settings; its stats listener
// stays on loopback too.
Proxy startProxy(const std::string& binary, const std::vector<int>& servers,
                 const std::filesystem::path& dir) {
    Proxy p;
    p.port = freePort();
    const std::string conf = (dir / ("proxy" + std::to_string(p.port) + ".yml")).string();
    {
        std::FILE* f = std::fopen(conf.c_str(), "w");
        std::fprintf(f,
                     "wyr:\n  listen: 127.0.0.1:%d\n  hash: murmur\n  distribution: ketama\n"
                     "  redis: true\n  auto_eject_hosts: false\n  timeout: 1000\n  servers:\n",
                     p.port);
        // Each server gets weight 1 and a name. twemproxy's ketama ring places keys by that name,
        // so the ports picked afresh for each run do not change which shard a question lands on.
        // With ejection off, a server that is slow to answer keeps its keys.
        for (std::size_t i = 0; i < servers.size(); ++i)
            std::fprintf(f, "   - 127.0.0.1:%d:1 shard%zu\n", servers[i], i + 1);
        std::fclose(f);
    }
    // The statistics listener gets a picked port of its own, since several proxies run at once and
    // would otherwise share the default one.
    const std::string stats = std::to_string(freePort());
    const std::string log = (dir / ("proxy" + std::to_string(p.port) + ".log")).string();
    p.pid = fork();
    if (p.pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(binary.c_str(), binary.c_str(), "-c", conf.c_str(), "-o", log.c_str(), "-a",
              "127.0.0.1", "-s", stats.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // A successful connect shows that the proxy is listening, not that the servers behind it
    // answer; those were started and tested before.
    for (int i = 0; i < 100; ++i) {
        redisContext* c = redisConnect("127.0.0.1", p.port);
        bool up = c && !c->err;
        if (c) redisFree(c);
        if (up) return p;
        std::this_thread::sleep_for(50ms);
    }
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    return Proxy{};
}

// All processes are signalled before the first wait, so they shut down side by side and not one
// after another.
void stopAll(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) kill(pid, SIGTERM);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
}

// The client through the proxies: connection t on proxies[t % size], each answer awaited
// (depth 1, as the game), over `questions` nodes under `root`. Before the clock starts every
// node exists and each client has read its own, as the game reads a question before the
// answer: the answers are then lone HINCRBYs. Returns seconds, or -1 unless every node sits on
// exactly one server holding exactly its answers.
double throughProxies(const std::vector<int>& proxies, const std::vector<int>& servers, int threads,
                      int perThread, int questions, const std::string& root) {
    // Spreads the threads over the questions: thread t starts at t * 131 and walks upward,
    // wrapping at the end. With 1,024 questions thread 1 starts at 131 and thread 8 at 1,048 %
    // 1,024 = 24. The reads, the answers and the expected counts all use this one formula and have
    // to agree.
    auto questionOf = [&](int t, int i) { return (t * 131 + i) % questions; };
    auto path = [&](int q) { return root + "/Question" + std::to_string(q); };
    {
        // The seeding client creates the nodes with zero deltas, so each holds 50 and 50 without
        // counting as an answer. It is closed at the end of this block, before the threads start.
        Settings s;
        s.stats = "redis://127.0.0.1:" + std::to_string(proxies.front());
        Database seed(s);
        std::vector<Task<DataSnapshot>> made;
        for (int q = 0; q < questions; ++q)
            made.push_back(seed.getReference(path(q)).incrementChildrenAsync(
                {{"left", 50, 0}, {"right", 50, 0}}));
        for (auto& t : made)
            if (!t.wait(30s) || !t.isSucceeded()) return -1;
    }
    std::vector<std::unique_ptr<Database>> dbs(static_cast<std::size_t>(threads));
    std::atomic<bool> ok{true};
    double seconds = runThreads(
        threads,
        [&](int t) {
            Settings s;
            s.stats = "redis://127.0.0.1:" +
                      std::to_string(proxies[static_cast<std::size_t>(t) % proxies.size()]);
            s.maxPipeline = 1;
            auto& db = dbs[static_cast<std::size_t>(t)];
            db = std::make_unique<Database>(s);
            std::vector<Task<DataSnapshot>> reads;
            // A thread's questions repeat after `questions` steps, so the first min(perThread,
            // questions) of them cover every node it will answer.
            for (int i = 0; i < std::min(perThread, questions); ++i)
                reads.push_back(db->getReference(path(questionOf(t, i))).getValueAsync());
            for (auto& r : reads)
                if (!r.wait(30s) || !r.isSucceeded()) ok = false;
        },
        [&](int t) {
            auto& db = *dbs[static_cast<std::size_t>(t)];
            for (int i = 0; i < perThread; ++i) {
                auto task = db.getReference(path(questionOf(t, i))).incrementChildrenAsync(kAnswer);
                if (!task.wait(30s) || !task.isSucceeded()) ok = false;
            }
        });
    dbs.clear();
    if (!ok) return -1;
    // Replays the formula to learn how many answers each question received. With 3,000 answers
    // over 1,024 questions a thread goes round twice and covers 952 of them a third time.
    std::vector<long> expected(static_cast<std::size_t>(questions), 0);
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i) expected[static_cast<std::size_t>(questionOf(t, i))]++;
    // The check goes straight to the servers, because a reply through a proxy would not tell which
    // shard holds the node.
    std::vector<redisContext*> direct;
    for (int port : servers) direct.push_back(redisConnect("127.0.0.1", port));
    bool exact = true;
    for (int q = 0; q < questions && exact; ++q) {
        int holders = 0;
        for (redisContext* c : direct) {
            auto* r =
                static_cast<redisReply*>(redisCommand(c, "HGET wyr:%s left", path(q).c_str()));
            if (r && r->type == REDIS_REPLY_STRING) {
                ++holders;
                exact = exact && std::atoll(r->str) == 50 + expected[static_cast<std::size_t>(q)];
            }
            if (r) freeReplyObject(r);
        }
        // A node found on two servers fails even if its counts look right, since that would mean
        // the proxies disagree about where it belongs; a node found on none fails as well.
        exact = exact && holders == 1;
    }
    for (redisContext* c : direct) redisFree(c);
    return exact ? seconds : -1;
}

// The one-minute load average: client, proxies and servers share this machine's cores, so the
// figures mean little without what else was running.
double loadAverage() {
    // Stays -1 when the file cannot be opened or parsed, and is printed that way.
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// Bare HINCRBY to one server beside the client through the proxies over 1, 2, 4 ... maxShards
// servers, 64 connections at depth 1, rounds alternating; then the targets.
int benchShards(int maxShards, int proxiesPerShard, int perThread, int rounds) {
    // Every client says once that it found a proxy: hundreds of the same line. Only warnings and
    // errors reach the terminal.
    wyr::log::setStderr(false);
    wyr::log::addSink([](const wyr::LogLine& line) {
        if (line.level != wyr::LogLevel::Info) std::fprintf(stderr, "%s\n", line.text.c_str());
    });
    const std::string redis = findRedisServer(), nutcracker = findNutcracker();
    if (redis.empty() || nutcracker.empty()) {
        std::printf("redis-server or nutcracker not found (scripts/deps): no sharded rows\n");
        return 1;
    }
    auto dir = std::filesystem::temp_directory_path() / ("wyr_shards_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<pid_t> pids;
    std::vector<int> servers;
    for (int i = 0; i < maxShards; ++i) {
        int port = freePort();
        pid_t pid = startRedis(redis, port);
        if (pid < 0) {
            stopAll(pids);
            std::printf("redis-server did not start\n");
            return 1;
        }
        pids.push_back(pid);
        servers.push_back(port);
    }
    std::vector<int> counts;
    // Doubles up to, but not including, the maximum, which is then added itself: 4 gives 1, 2, 4
    // and 6 gives 1, 2, 4, 6. The first count is therefore 1 and the last is `maxShards`, which
    // the targets below rely on.
    for (int n = 1; n < maxShards; n *= 2) counts.push_back(n);
    counts.push_back(maxShards);
    // Each count gets its own proxies in front of the first n servers.
    std::vector<std::vector<int>> proxies(counts.size());
    for (std::size_t c = 0; c < counts.size(); ++c) {
        std::vector<int> first(servers.begin(), servers.begin() + counts[c]);
        // The number of proxies grows with the shards: 4 shards with 2 proxies each get 8. All of
        // them stay up for the whole run, so 4 shards at one proxy each mean 4 servers and 1 + 2 +
        // 4 = 7 proxies.
        for (int k = 0; k < counts[c] * proxiesPerShard; ++k) {
            Proxy p = startProxy(nutcracker, first, dir);
            if (p.pid < 0) {
                stopAll(pids);
                std::printf("nutcracker did not start\n");
                return 1;
            }
            pids.push_back(p.pid);
            proxies[c].push_back(p.port);
        }
    }
    const int threads = 64, questions = 1024;
    const double loadBefore = loadAverage();
    const long total = static_cast<long>(threads) * perThread;
    const std::string where = std::to_string(threads) + " connections, depth 1";
    Row bare{"redis   bare HINCRBY, one server, " + where, total, 1e9, true};
    // The bare loop through a proxy shows what the proxy costs by itself, apart from the client.
    Row bareProxy{"redis   bare HINCRBY through " + std::to_string(proxies[0].size()) +
                      " proxy(ies), one server, " + where,
                  total, 1e9, true};
    Row direct{"redis   remote_db, one server, no proxy, " + where, total, 1e9, true};
    std::vector<Row> client;
    for (std::size_t c = 0; c < counts.size(); ++c)
        client.push_back(Row{"redis   remote_db, " + std::to_string(counts[c]) + " shard(s), " +
                                 std::to_string(proxies[c].size()) + " proxy(ies), " + where,
                             total, 1e9, true});
    auto keep = [](Row& row, double seconds) {
        if (seconds < 0) {
            row.exact = false;
        } else {
            row.seconds = std::min(row.seconds, seconds);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // The servers are shared by all rows and keep their data between rounds, so each row and
        // round writes under its own key or root. Both bare loops, for example, end up on the
        // first server.
        const std::string tag = "r" + std::to_string(round);
        keep(bare, bareHincrby({servers[0]}, threads, 1, perThread, "raw:bare" + tag));
        keep(bareProxy, bareHincrby(proxies[0], threads, 1, perThread, "raw:proxy" + tag));
        // Here the server stands in the proxy's place, so this row does the same seeding, reads,
        // answers and checks as the sharded ones with no proxy between.
        keep(direct, throughProxies({servers[0]}, {servers[0]}, threads, perThread, questions,
                                    "questions/direct" + tag));
        for (std::size_t c = 0; c < counts.size(); ++c) {
            std::vector<int> first(servers.begin(), servers.begin() + counts[c]);
            keep(client[c], throughProxies(proxies[c], first, threads, perThread, questions,
                                           "questions/s" + std::to_string(counts[c]) + tag));
        }
    }
    // The proxies are stopped before the folder with their configuration and logs is removed.
    stopAll(pids);
    std::filesystem::remove_all(dir);

    int bi = static_cast<int>(rows.size());
    add(bare);
    bareProxy.baseline = bi;
    add(bareProxy);
    direct.baseline = bi;
    add(direct);
    for (Row& row : client) {
        row.baseline = bi;
        add(row);
    }
    const double one = client.front().rate(), most = client.back().rate();
    // Scale compares the most shards with one shard, both through proxies; share compares one
    // shard through its proxy with the bare loop. At 50,000 bare, 40,000 with one shard and
    // 110,000 with the most, they are 2.75 and 0.80, and both targets are met.
    const double scale = one > 0 ? most / one : 0, share = bare.rate() > 0 ? one / bare.rate() : 0;
    printRows();
    std::printf("machine: %u cores, load average %.1f at the start, %.1f at the end\n",
                std::thread::hardware_concurrency(), loadBefore, loadAverage());
    const bool scales = scale >= 2.5, close = share >= 0.70;
    std::printf("target: %d shards >= 2.5 x one shard through the proxy: %.2f x: %s\n", maxShards,
                scale, scales ? "met" : "not met");
    std::printf(
        "target: one shard through the proxy >= 70 %% of bare HINCRBY to one server: "
        "%.0f %%: %s\n",
        100 * share, close ? "met" : "not met");
    // A lost answer outranks the targets: 1 means that counts were wrong or the set-up failed, 2
    // that the counts were right but a target was missed.
    if (anyLost) return 1;
    return scales && close ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 1;
    std::string only;  // "sqlite" or "redis"
    int processes = 8;
    int shards = 0, proxiesPerShard = 1;
    // An option is looked at only when something follows it, so a trailing one without a value is
    // ignored, as are unknown ones.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--scale") scale = std::atof(argv[i + 1]);
        if (std::string(argv[i]) == "--only") only = argv[i + 1];
        if (std::string(argv[i]) == "--processes") processes = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--shards") shards = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--proxies-per-shard") proxiesPerShard = std::atoi(argv[i + 1]);
    }
    // Scales a count but keeps at least one: 2,000 at a scale of 0.0001 would be cut to 0 and
    // becomes 1.
    auto n = [&](int count) { return std::max(1, static_cast<int>(count * scale)); };
    // The sharded run prints its own table and replaces everything below.
    if (shards > 0) return benchShards(shards, std::max(1, proxiesPerShard), n(3000), 3);

    auto dir = std::filesystem::temp_directory_path() / ("wyr_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (only != "redis") benchSqlite(dir.string(), processes, n(6000));
    std::filesystem::remove_all(dir);

    // With only SQLite wanted, the server is not searched for, and the empty branch below keeps
    // the "not found" message from being printed.
    std::string binary = only == "sqlite" ? std::string() : findRedisServer();
    if (only == "sqlite") {
    } else if (binary.empty()) {
        std::printf("redis-server not found: Redis rows skipped\n");
    } else {
        int port = freePort();
        pid_t server = startRedis(binary, port);
        if (server < 0) {
            std::printf("redis-server did not start: Redis rows skipped\n");
        } else {
            // The same 64 connections twice: 2,000 answers each, one at a time, then 20,000 each
            // in batches of 32. Each call adds its own bare row, so a ratio always compares runs
            // of equal depth.
            benchRedis(port, 64, 1, n(2000), 3);
            benchRedis(port, 64, 32, n(20000), 3);
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    printRows();
    std::printf(
        "targets: sqlite >= 70 %% of bare; redis >= 50 %% of bare HINCRBY at the same depth\n");
    // Only lost answers fail this run; the targets above are printed for the reader to hold
    // against the ratio column and do not affect the exit code.
    return anyLost ? 1 : 0;
}
