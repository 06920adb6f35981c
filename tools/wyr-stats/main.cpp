// wyr-stats: looks after the shared answer statistics.
//
//   wyr-stats show [--stats URL]... [--data-dir DIR] [--questions-root questions]
//                  [--users-root userInfo]
//   wyr-stats setup-redis [--stats URL]... [--player-user NAME --player-password-file FILE]
//
// Several --stats (or WYR_STATS_SHARDS) name the servers behind a proxy, each on its own
// address: show reads and sums them, setup-redis sets up each.
// A new subcommand is one function and one row in kSubcommands.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "events.h"
#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/remote_db/remote_db.h"

namespace {

using namespace wyr::remote_db;
using namespace std::chrono_literals;

// --name value or --name=value; anything else is positional.
struct Args {
    std::map<std::string, std::vector<std::string>> flags;  // every value, in order
    std::vector<std::string> positional;

    // The last value given.
    std::string flag(const std::string& name, const std::string& fallback = {}) const {
        auto it = flags.find(name);
        return it == flags.end() ? fallback : it->second.back();
    }
    std::vector<std::string> all(const std::string& name) const {
        auto it = flags.find(name);
        return it == flags.end() ? std::vector<std::string>{} : it->second;
    }
};

struct Subcommand {
    const char* name;
    const char* usage;
    const char* summary;
    std::vector<std::string> flags;  // accepted flags, without the dashes
    int (*run)(const Args&);
};

std::optional<Args> parse(int argc, char** argv, const Subcommand& sub) {
    Args args;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (!a.starts_with("--")) {
            args.positional.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            std::fprintf(stderr, "wyr-stats %s: --%s needs a value\n", sub.name, name.c_str());
            return std::nullopt;
        }
        if (std::find(sub.flags.begin(), sub.flags.end(), name) == sub.flags.end()) {
            std::fprintf(stderr, "wyr-stats %s: unknown flag --%s\nusage: %s\n", sub.name,
                         name.c_str(), sub.usage);
            return std::nullopt;
        }
        args.flags[name].push_back(value);
    }
    return args;
}

// Settings by precedence: flag, then environment (WYR_STATS, WYR_DATA_DIR, XDG), then default.
Settings settingsFrom(const Args& args, const std::string& stats = {}) {
    Settings s;
    s.stats = statsSetting(stats.empty() ? args.flag("stats") : stats);
    s.dataDirectory = wyr::dataDirectory(args.flag("data-dir"));
    s.keyPrefix = args.flag("key-prefix", s.keyPrefix);
    return s;
}

// One entry per server: every --stats, else the comma- or space-separated WYR_STATS_SHARDS,
// else the single setting.
std::vector<Settings> serversFrom(const Args& args) {
    std::vector<std::string> urls = args.all("stats");
    if (urls.empty()) {
        const char* env = std::getenv("WYR_STATS_SHARDS");
        std::string list = env ? env : "";
        std::size_t i = 0;
        while (i < list.size()) {
            std::size_t j = list.find_first_of(", ", i);
            if (j == std::string::npos) j = list.size();
            if (j > i) urls.push_back(list.substr(i, j - i));
            i = j + 1;
        }
    }
    std::vector<Settings> out;
    for (const std::string& url : urls) out.push_back(settingsFrom(args, url));
    if (out.empty()) out.push_back(settingsFrom(args));
    return out;
}

// The first problem with the settings, printed; false then.
bool validServers(const std::vector<Settings>& servers) {
    for (const Settings& s : servers) {
        if (auto problem = validateSettings(s)) {
            std::fprintf(stderr, "wyr-stats: %s\n", problem->c_str());
            return false;
        }
        if (servers.size() > 1 && !s.stats.starts_with("redis://")) {
            std::fprintf(stderr, "wyr-stats: several servers must all be redis:// (%s)\n",
                         redactedSetting(s.stats).c_str());
            return false;
        }
    }
    return true;
}

// Where the statistics are, for the header line; the password never shows.
std::string describe(const Settings& s) {
    if (s.stats == "sqlite") return "sqlite:" + s.dataDirectory + "/stats.sqlite";
    return redactedSetting(s.stats);
}

template <class T>
bool await(const Task<T>& task, const std::string& what) {
    if (!task.wait(60s)) {
        std::fprintf(stderr, "wyr-stats: no answer while reading %s\n", what.c_str());
        return false;
    }
    if (!task.isSucceeded()) {
        std::fprintf(stderr, "wyr-stats: cannot read %s: %s\n", what.c_str(),
                     task.errorDescription().c_str());
        return false;
    }
    return true;
}

// "Question12" -> 12; other names sort after every numbered question.
std::optional<long long> questionNumber(const std::string& key) {
    const std::string prefix = "Question";
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return std::nullopt;
    long long n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9' || n > 1'000'000'000'000LL) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The game's own rule: a missing counter counts as 50, a total of 0 shows 50/50, the right
// share is what the left leaves.
std::pair<long long, long long> shares(long long left, long long right) {
    long long total = left + right;
    if (total == 0) return {50, 50};
    long long l = left * 100 / total;
    return {l, 100 - l};
}

// A question as read from one server or summed over several: what its counters hold above
// their starting weight of 50, so that copies on two servers add up.
struct Question {
    std::string key;
    std::int64_t leftAnswers = 0, rightAnswers = 0;
    bool hasLeft = false, hasRight = false;
    std::vector<std::size_t> servers;  // 1-based
};

int show(const Args& args) {
    const std::vector<Settings> servers = serversFrom(args);
    if (!validServers(servers)) return 2;
    const std::string questionsRoot = args.flag("questions-root", "questions");
    const std::string usersRoot = args.flag("users-root", "userInfo");
    const bool several = servers.size() > 1;

    std::map<std::string, Question> questions;
    struct Held {
        std::size_t questions = 0;
        std::int64_t answers = 0;
        bool read = false;
    };
    std::vector<Held> held(servers.size());
    std::int64_t launches = 0;
    bool complete = true;
    // Every server at once: one slow server should not hold up the others.
    std::vector<std::unique_ptr<Database>> dbs;
    std::vector<Task<DataSnapshot>> trees, logins;
    for (const Settings& s : servers) {
        dbs.push_back(std::make_unique<Database>(s));
        trees.push_back(dbs.back()->getReference(questionsRoot).getTreeAsync());
        logins.push_back(dbs.back()->getReference(usersRoot).child("LoginCounter").getValueAsync());
    }
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const std::string where = several ? " on server " + std::to_string(i + 1) + " (" +
                                                redactedSetting(servers[i].stats) + ")"
                                          : std::string();
        if (!await(trees[i], questionsRoot + where) || !await(logins[i], usersRoot + where)) {
            complete = false;
            continue;
        }
        held[i].read = true;
        launches += logins[i].result().childValue("logins").value_or(0);
        for (const DataSnapshot& node : trees[i].result().children()) {
            Question& q = questions[node.key()];
            q.key = node.key();
            auto left = node.childValue("left"), right = node.childValue("right");
            q.hasLeft = q.hasLeft || left.has_value();
            q.hasRight = q.hasRight || right.has_value();
            const std::int64_t answers = left.value_or(50) - 50 + right.value_or(50) - 50;
            q.leftAnswers += left.value_or(50) - 50;
            q.rightAnswers += right.value_or(50) - 50;
            q.servers.push_back(i + 1);
            held[i].questions++;
            held[i].answers += answers;
        }
    }

    if (!several && !complete) return 1;

    std::vector<const Question*> nodes;
    for (const auto& [key, q] : questions) nodes.push_back(&q);
    std::stable_sort(nodes.begin(), nodes.end(), [](const Question* a, const Question* b) {
        auto na = questionNumber(a->key), nb = questionNumber(b->key);
        if (na && nb) return *na < *nb;
        if (na || nb) return na.has_value();
        return a->key < b->key;
    });

    if (several) {
        std::printf("statistics: %zu servers\n", servers.size());
        for (std::size_t i = 0; i < servers.size(); ++i)
            std::printf("  server %zu: %s\n", i + 1, redactedSetting(servers[i].stats).c_str());
        std::printf("\n%-16s %10s %10s %7s %7s  %s\n", "question", "left", "right", "left%",
                    "right%", "server");
    } else {
        std::printf("statistics: %s\n\n", describe(servers[0]).c_str());
        std::printf("%-16s %10s %10s %7s %7s\n", "question", "left", "right", "left%", "right%");
    }
    auto cell = [](bool has, std::int64_t answers) {
        return has ? std::to_string(50 + answers) : std::string("-");
    };
    std::vector<const Question*> split;
    for (const Question* q : nodes) {
        auto [l, r] = shares(50 + q->leftAnswers, 50 + q->rightAnswers);
        std::printf("%-16s %10s %10s %7lld %7lld", q->key.c_str(),
                    cell(q->hasLeft, q->leftAnswers).c_str(),
                    cell(q->hasRight, q->rightAnswers).c_str(), l, r);
        if (several) {
            std::string list;
            for (std::size_t n : q->servers) list += (list.empty() ? "" : ",") + std::to_string(n);
            std::printf("  %s", list.c_str());
        }
        std::printf("\n");
        if (q->servers.size() > 1) split.push_back(q);
    }
    if (nodes.empty()) std::printf("(no question nodes under %s)\n", questionsRoot.c_str());
    if (several) {
        std::printf("\n");
        std::int64_t total = 0;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            if (!held[i].read) {
                std::printf("server %zu: not read\n", i + 1);
                continue;
            }
            total += held[i].answers;
            std::printf("server %zu: %zu questions, %lld answers\n", i + 1, held[i].questions,
                        static_cast<long long>(held[i].answers));
        }
        std::printf("all servers: %zu questions, %lld answers%s\n", nodes.size(),
                    static_cast<long long>(total), complete ? "" : " (some servers not read)");
        // The proxy keeps each node on one server; a node on two means the server list or its
        // order changed, or the proxy moved keys off a server it took for dead.
        for (const Question* q : split)
            std::printf("warning: %s is on %zu servers; its counts above are their sum\n",
                        q->key.c_str(), q->servers.size());
    }
    std::printf("\nlaunches: %lld\n", static_cast<long long>(launches));
    return complete ? 0 : 1;
}

std::optional<std::string> readPassword(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
    return line;
}

// The account a redis:// setting logs in as: "default" without a user name.
std::string loginUser(const std::string& url) {
    std::string rest = url.substr(8);
    std::size_t at = rest.rfind('@');
    if (at == std::string::npos) return "default";
    std::string user = rest.substr(0, std::min(at, rest.find(':')));
    return user.empty() ? "default" : user;
}

int setupRedisCommand(const Args& args) {
    const std::vector<Settings> servers = serversFrom(args);
    for (const Settings& s : servers) {
        if (!s.stats.starts_with("redis://")) {
            std::fprintf(stderr,
                         "wyr-stats setup-redis: give a redis:// setting (--stats or WYR_STATS)\n");
            return 2;
        }
    }
    if (!validServers(servers)) return 2;
    const std::string user = args.flag("player-user", "wyr-player");
    const std::string passwordFile = args.flag("player-password-file");
    std::optional<std::string> password;
    if (!passwordFile.empty()) {
        password = readPassword(passwordFile);
        if (!password) {
            std::fprintf(stderr, "wyr-stats setup-redis: no password in %s\n",
                         passwordFile.c_str());
            return 2;
        }
        for (const Settings& s : servers) {
            // An administrator logged in as "default" would lock itself out.
            if (user == "default" && loginUser(s.stats) == "default") {
                std::fprintf(stderr,
                             "wyr-stats setup-redis: %s logs in as default; log in with an "
                             "administrator account of its own to make default the player\n",
                             redactedSetting(s.stats).c_str());
                return 2;
            }
        }
    }
    int failed = 0;
    for (const Settings& s : servers) {
        const std::string where = redactedSetting(s.stats);
        if (auto problem = setupRedis(s)) {
            std::fprintf(stderr, "wyr-stats setup-redis: %s\n", problem->c_str());
            ++failed;
            continue;
        }
        std::printf(
            "Loaded the increment function (library wyr, FCALL wyr_increment_v2) and "
            "script on %s.\n",
            where.c_str());
        if (!password) continue;
        if (auto problem = setupRedisPlayer(s, user, *password)) {
            std::fprintf(stderr, "wyr-stats setup-redis: %s\n", problem->c_str());
            ++failed;
            continue;
        }
        std::printf("Set up the player account %s on %s.\n", user.c_str(), where.c_str());
    }
    if (failed == static_cast<int>(servers.size())) return 1;
    if (!password) {
        std::printf(
            "\nPlayer account: run this as an administrator%s, with a password of your own in\n"
            "place of PASSWORD, and give players redis://wyr-player:PASSWORD@host:port (or give\n"
            "--player-password-file to have it done):\n\n  %s\n\n",
            servers.size() > 1 ? " on every server" : "",
            redisPlayerAcl(servers[0].keyPrefix, user).c_str());
    }
    std::printf(
        "\nIt may read nodes (HGETALL), create missing counters (HSETNX), add to counters "
        "(HINCRBY,\nFCALL, EVALSHA), restart a counter that is not an integer (HSET, from the "
        "function or\nscript or inside WATCH/MULTI/EXEC/DISCARD) and PING, on keys starting with "
        "%s only.\nIt cannot delete, list or load scripts, nor reach other keys or the server's "
        "configuration.\n",
        servers[0].keyPrefix.c_str());
    return failed == 0 ? 0 : 1;
}

const std::vector<Subcommand> kSubcommands{
    {"show",
     "wyr-stats show [--stats URL]... [--data-dir DIR] [--questions-root questions] "
     "[--users-root userInfo] [--key-prefix wyr:]",
     "print every question's counts and shares, and the launch count, summed over servers",
     {"stats", "data-dir", "questions-root", "users-root", "key-prefix"},
     show},
    {"setup-redis",
     "wyr-stats setup-redis [--stats URL]... [--key-prefix wyr:] [--player-user wyr-player] "
     "[--player-password-file FILE]",
     "load the server-side increment function on each server; set up or print the player account",
     {"stats", "key-prefix", "player-user", "player-password-file"},
     setupRedisCommand},
    {"events",
     "wyr-stats events [--data-dir DIR]",
     "summarise the local event log: progression, ads shown, revenue by kind",
     {"data-dir"},
     [](const Args& a) {
         return wyr_stats::eventsCommand(wyr::dataDirectory(a.flag("data-dir")));
     }},
};

int usage(FILE* out) {
    std::fprintf(out, "usage: wyr-stats COMMAND [flags]\n\n");
    for (const Subcommand& s : kSubcommands)
        std::fprintf(out, "  %-12s %s\n               %s\n", s.name, s.summary, s.usage);
    std::fprintf(
        out,
        "\nURL: sqlite, sqlite:PATH or redis://[user:password@]host:port[/db]; default from\n"
        "WYR_STATS, else sqlite in the data directory (--data-dir, WYR_DATA_DIR,\n"
        "$XDG_DATA_HOME/wyr, ~/.local/share/wyr). Servers behind a proxy: --stats once per\n"
        "server, or WYR_STATS_SHARDS=URL,URL,...\n");
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    wyr::log::setStderr(true);
    if (argc < 2) return usage(stderr);
    std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") return usage(stdout);
    for (const Subcommand& sub : kSubcommands) {
        if (name != sub.name) continue;
        auto args = parse(argc, argv, sub);
        if (!args) return 2;
        if (!args->positional.empty()) {
            std::fprintf(stderr, "wyr-stats %s: unexpected argument %s\n", sub.name,
                         args->positional.front().c_str());
            return 2;
        }
        return sub.run(*args);
    }
    std::fprintf(stderr, "wyr-stats: unknown command %s\n", name.c_str());
    return usage(stderr);
}
