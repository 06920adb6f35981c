// wyr-stats: looks after the shared answer statistics.
//
//   wyr-stats show [--stats URL] [--data-dir DIR] [--questions-root questions] [--users-root
//   userInfo] wyr-stats setup-redis [--stats URL]
//
// A new subcommand is one function and one row in kSubcommands.
#include <algorithm>
#include <chrono>
#include <cstdio>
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
    std::map<std::string, std::string> flags;
    std::vector<std::string> positional;

    std::string flag(const std::string& name, const std::string& fallback = {}) const {
        auto it = flags.find(name);
        return it == flags.end() ? fallback : it->second;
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
        args.flags[name] = value;
    }
    return args;
}

// Settings by precedence: flag, then environment (WYR_STATS, WYR_DATA_DIR, XDG), then default.
Settings settingsFrom(const Args& args) {
    Settings s;
    s.stats = statsSetting(args.flag("stats"));
    s.dataDirectory = wyr::dataDirectory(args.flag("data-dir"));
    s.keyPrefix = args.flag("key-prefix", s.keyPrefix);
    return s;
}

// Where the statistics are, for the header line; the password never shows.
std::string describe(const Settings& s) {
    if (s.stats == "sqlite") return "sqlite:" + s.dataDirectory + "/stats.sqlite";
    return redactedSetting(s.stats);
}

template <class T>
bool await(const Task<T>& task, const char* what) {
    if (!task.wait(60s)) {
        std::fprintf(stderr, "wyr-stats: no answer while reading %s\n", what);
        return false;
    }
    if (!task.isSucceeded()) {
        std::fprintf(stderr, "wyr-stats: cannot read %s: %s\n", what,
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

int show(const Args& args) {
    Settings settings = settingsFrom(args);
    if (auto problem = validateSettings(settings)) {
        std::fprintf(stderr, "wyr-stats: %s\n", problem->c_str());
        return 2;
    }
    const std::string questionsRoot = args.flag("questions-root", "questions");
    const std::string usersRoot = args.flag("users-root", "userInfo");
    Database db(settings);
    auto questions = db.getReference(questionsRoot).getTreeAsync();
    auto launches = db.getReference(usersRoot).child("LoginCounter").getValueAsync();
    if (!await(questions, questionsRoot.c_str()) || !await(launches, usersRoot.c_str())) return 1;

    std::vector<const DataSnapshot*> nodes;
    for (const DataSnapshot& node : questions.result().children()) nodes.push_back(&node);
    std::stable_sort(nodes.begin(), nodes.end(), [](const DataSnapshot* a, const DataSnapshot* b) {
        auto na = questionNumber(a->key()), nb = questionNumber(b->key());
        if (na && nb) return *na < *nb;
        if (na || nb) return na.has_value();
        return a->key() < b->key();
    });

    std::printf("statistics: %s\n\n", describe(settings).c_str());
    std::printf("%-16s %10s %10s %7s %7s\n", "question", "left", "right", "left%", "right%");
    auto cell = [](std::optional<std::int64_t> v) {
        return v ? std::to_string(*v) : std::string("-");
    };
    for (const DataSnapshot* node : nodes) {
        auto left = node->childValue("left"), right = node->childValue("right");
        auto [l, r] = shares(left.value_or(50), right.value_or(50));
        std::printf("%-16s %10s %10s %7lld %7lld\n", node->key().c_str(), cell(left).c_str(),
                    cell(right).c_str(), l, r);
    }
    if (nodes.empty()) std::printf("(no question nodes under %s)\n", questionsRoot.c_str());
    std::printf("\nlaunches: %lld\n",
                static_cast<long long>(launches.result().childValue("logins").value_or(0)));
    return 0;
}

int setupRedisCommand(const Args& args) {
    Settings settings = settingsFrom(args);
    if (!settings.stats.starts_with("redis://")) {
        std::fprintf(stderr,
                     "wyr-stats setup-redis: give a redis:// setting (--stats or WYR_STATS)\n");
        return 2;
    }
    if (auto problem = setupRedis(settings)) {
        std::fprintf(stderr, "wyr-stats setup-redis: %s\n", problem->c_str());
        return 1;
    }
    std::printf("Loaded the increment function (library wyr, FCALL wyr_increment_v2) on %s.\n\n",
                redactedSetting(settings.stats).c_str());
    std::printf(
        "Player account: run this as an administrator, with a password of your own in place of\n"
        "PASSWORD, and give players redis://wyr-player:PASSWORD@host:port:\n\n  %s\n\n",
        redisPlayerAcl(settings.keyPrefix).c_str());
    std::printf(
        "It may read nodes (HGETALL), create missing counters (HSETNX), add to counters (HINCRBY,\n"
        "FCALL), restart a counter that is not an integer (HSET, from the function or inside\n"
        "WATCH/MULTI/EXEC/DISCARD) and PING, on keys starting with %s only. It cannot delete,\n"
        "list or script, nor reach other keys or the server's configuration.\n",
        settings.keyPrefix.c_str());
    return 0;
}

const std::vector<Subcommand> kSubcommands{
    {"show",
     "wyr-stats show [--stats URL] [--data-dir DIR] [--questions-root questions] "
     "[--users-root userInfo] [--key-prefix wyr:]",
     "print every question's counts and shares, and the launch count",
     {"stats", "data-dir", "questions-root", "users-root", "key-prefix"},
     show},
    {"setup-redis",
     "wyr-stats setup-redis [--stats URL] [--key-prefix wyr:]",
     "load the server-side increment function; print the player account's ACL line",
     {"stats", "key-prefix"},
     setupRedisCommand},
    {"events", "wyr-stats events [--data-dir DIR]",
     "summarise the local event log: progression, ads shown, revenue by kind", {"data-dir"},
     [](const Args& a) { return wyr_stats::eventsCommand(wyr::dataDirectory(a.flag("data-dir"))); }},
};

int usage(FILE* out) {
    std::fprintf(out, "usage: wyr-stats COMMAND [flags]\n\n");
    for (const Subcommand& s : kSubcommands)
        std::fprintf(out, "  %-12s %s\n               %s\n", s.name, s.summary, s.usage);
    std::fprintf(
        out,
        "\nURL: sqlite, sqlite:PATH or redis://[user:password@]host:port[/db]; default from\n"
        "WYR_STATS, else sqlite in the data directory (--data-dir, WYR_DATA_DIR,\n"
        "$XDG_DATA_HOME/wyr, ~/.local/share/wyr).\n");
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
