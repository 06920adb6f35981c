// Answers per second of the statistics store against bare loops doing the same storage work,
// measured in the same run: SQLite with 8 processes on one file, Redis with 64 connections
// unpipelined and pipelined. Every run reads its counters back: a lost answer fails the bench.
//
//   build/release/bench/bench_stats_store [--scale F] [--only sqlite|redis]
//
// Starts its own redis-server on a free loopback port (the Redis rows are skipped without it).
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

#include "platform/remote_db/remote_db.h"

namespace {

using namespace wyr::remote_db;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::vector<Increment> kAnswer{{"left", 50, 1}, {"right", 50, 0}};

struct Row {
    std::string name;
    long answers = 0;
    double seconds = 0;
    bool exact = false;
    int baseline = -1;  // index of the row this one is compared with
    double rate() const { return seconds > 0 ? answers / seconds : 0; }
};

std::vector<Row> rows;
bool anyLost = false;

void add(Row row) {
    if (!row.exact) anyLost = true;
    rows.push_back(std::move(row));
}

// ---------------------------------------------------------------------------------------------
// SQLite

// The back end's busy strategy, so the baseline differs only by the client around it.
int onBusy(void* start, int count) {
    auto* since = static_cast<Clock::time_point*>(start);
    if (count == 0) *since = Clock::now();
    if (Clock::now() - *since >= 5s) return 0;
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
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) std::abort();
    std::vector<pid_t> pids;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = fork();
        if (pid == 0) {
            bool fine = prepare();
            char c = 1;
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
            fine = work() && fine;
            _exit(fine ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (int p = 0; p < processes; ++p) {
        char c;
        if (read(ready[0], &c, 1) != 1) std::abort();
    }
    auto start = Clock::now();
    std::string bytes(static_cast<std::size_t>(processes), '\1');
    if (write(go[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    return seconds;
}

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
    auto prepareBare = [&] {
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
        sqlite3_busy_handler(db, onBusy, &busySince);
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
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
            for (const Increment& inc : kAnswer) {
                sqlite3_bind_text(upsert, 1, "bare/Question1", -1, SQLITE_STATIC);
                sqlite3_bind_text(upsert, 2, inc.child.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(upsert, 3, inc.startIfMissing);
                sqlite3_bind_int64(upsert, 4, inc.delta);
                while (sqlite3_step(upsert) == SQLITE_ROW) {
                }
                sqlite3_reset(upsert);
            }
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        }
        sqlite3_finalize(upsert);
        sqlite3_close(db);
        return true;
    };

    // The client: one Database per process, each answer awaited like the game does.
    std::unique_ptr<Database> client;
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
            fine = t.wait(30s) && t.isSucceeded() && fine;
        }
        client.reset();
        return fine;
    };

    prepareClient();  // creates the file and table
    client.reset();
    // Alternate to even out any drift of the machine; the best of each is reported.
    Row b{"sqlite  bare upsert transaction, " + std::to_string(processes) + " processes"};
    Row c{"sqlite  remote_db, " + std::to_string(processes) + " processes"};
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
        execl(binary.c_str(), binary.c_str(), "--port", portText.c_str(), "--bind", "127.0.0.1",
              "--save", "", "--appendonly", "no", "--daemonize", "no", static_cast<char*>(nullptr));
        _exit(127);
    }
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
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    Clock::time_point start;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            prepare(t);
            ready++;
            while (!go.load()) std::this_thread::yield();
            work(t);
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    start = Clock::now();
    go = true;
    for (auto& t : pool) t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// Bare HINCRBY, `depth` commands per round trip on each connection. Returns seconds, or -1
// when the counter does not hold every increment.
double bareHincrby(int port, int threads, int depth, int perThread, const std::string& key) {
    std::vector<redisContext*> raw(static_cast<std::size_t>(threads));
    std::atomic<bool> ok{true};
    double seconds = runThreads(
        threads, [&](int t) { raw[static_cast<std::size_t>(t)] = redisConnect("127.0.0.1", port); },
        [&](int t) {
            redisContext* c = raw[static_cast<std::size_t>(t)];
            for (int sent = 0; sent < perThread; sent += depth) {
                int n = std::min(depth, perThread - sent);
                for (int i = 0; i < n; ++i) redisAppendCommand(c, "HINCRBY %s left 1", key.c_str());
                for (int i = 0; i < n; ++i) {
                    void* r = nullptr;
                    if (redisGetReply(c, &r) != REDIS_OK) ok = false;
                    freeReplyObject(r);
                }
            }
            redisFree(c);
        });
    const long total = static_cast<long>(threads) * perThread;
    return ok && redisInt(port, ("HGET " + key + " left").c_str()) == total ? seconds : -1;
}

// The client, one Database per thread, `depth` answers in flight; same return as above.
double viaClient(int port, int threads, int depth, int perThread, RedisIncrement mode,
                 bool skipSeenDefaults, const std::string& path) {
    std::vector<std::unique_ptr<Database>> dbs(static_cast<std::size_t>(threads));
    std::atomic<bool> ok{true};
    double seconds = runThreads(
        threads,
        [&](int t) {
            Settings s;
            s.stats = "redis://127.0.0.1:" + std::to_string(port);
            s.redisIncrement = mode;
            s.redisSkipSeenDefaults = skipSeenDefaults;
            s.maxPipeline = depth;
            auto& db = dbs[static_cast<std::size_t>(t)];
            db = std::make_unique<Database>(s);
            auto check = db->checkAsync();
            if (!check.wait(10s) || check.result() != DependencyStatus::Available) ok = false;
        },
        [&](int t) {
            auto ref = dbs[static_cast<std::size_t>(t)]->getReference(path);
            std::vector<Task<DataSnapshot>> window;
            for (int sent = 0; sent < perThread; sent += depth) {
                int n = std::min(depth, perThread - sent);
                for (int i = 0; i < n; ++i) window.push_back(ref.incrementChildrenAsync(kAnswer));
                for (auto& task : window)
                    if (!task.wait(30s) || !task.isSucceeded()) ok = false;
                window.clear();
            }
        });
    dbs.clear();
    const long total = static_cast<long>(threads) * perThread;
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
    auto keep = [](Row& row, double seconds) {
        if (seconds < 0) {
            row.exact = false;
        } else {
            row.seconds = std::min(row.seconds, seconds);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        const std::string tag = "d" + std::to_string(depth) + "r" + std::to_string(round);
        keep(base, bareHincrby(port, threads, depth, perThread, "raw:" + tag));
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

}  // namespace

int main(int argc, char** argv) {
    double scale = 1;
    std::string only;  // "sqlite" or "redis"
    int processes = 8;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--scale") scale = std::atof(argv[i + 1]);
        if (std::string(argv[i]) == "--only") only = argv[i + 1];
        if (std::string(argv[i]) == "--processes") processes = std::atoi(argv[i + 1]);
    }
    auto n = [&](int count) { return std::max(1, static_cast<int>(count * scale)); };

    auto dir = std::filesystem::temp_directory_path() / ("wyr_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (only != "redis") benchSqlite(dir.string(), processes, n(6000));
    std::filesystem::remove_all(dir);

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
            benchRedis(port, 64, 1, n(2000), 3);
            benchRedis(port, 64, 32, n(20000), 3);
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    std::printf("%-70s %10s %8s %12s %8s %6s\n", "case", "answers", "seconds", "answers/s", "ratio",
                "exact");
    for (const Row& r : rows) {
        std::string ratio =
            r.baseline >= 0
                ? std::to_string(static_cast<int>(
                      100 * r.rate() / rows[static_cast<std::size_t>(r.baseline)].rate())) +
                      " %"
                : "base";
        std::printf("%-70s %10ld %8.3f %12.0f %8s %6s\n", r.name.c_str(), r.answers, r.seconds,
                    r.rate(), ratio.c_str(), r.exact ? "yes" : "LOST");
    }
    std::printf(
        "targets: sqlite >= 70 %% of bare; redis >= 50 %% of bare HINCRBY at the same depth\n");
    return anyLost ? 1 : 0;
}
