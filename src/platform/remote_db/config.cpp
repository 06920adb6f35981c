// Parsing of the statistics setting and the small helpers both back ends share.
#include <charconv>
#include <cstdlib>

#include "platform/engine/log.h"
#include "platform/engine/paths.h"
#include "platform/remote_db/backend.h"

namespace wyr::remote_db {

const char* toString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when an enumerator is added and not handled.
    return "UnavailableOther";
}

std::optional<RedisProxy> parseRedisProxy(std::string_view text) {
    if (text == "auto") return RedisProxy::Detect;
    if (text == "true") return RedisProxy::Yes;
    if (text == "false") return RedisProxy::No;
    return std::nullopt;
}

// The flag wins over WYR_STATS, which wins over the built-in sqlite. A variable that is set but
// empty counts as unset.
std::string statsSetting(const std::string& flagValue) {
    if (!flagValue.empty()) return flagValue;
    if (const char* env = std::getenv("WYR_STATS"); env && *env) return env;
    return "sqlite";
}

std::string redactedSetting(const std::string& stats) {
    std::size_t at = stats.rfind('@');
    if (at == std::string::npos) return stats;
    std::size_t scheme = stats.find("://");
    std::size_t start = (scheme == std::string::npos || scheme > at) ? 0 : scheme + 3;
    std::size_t colon = stats.find(':', start);
    if (colon == std::string::npos || colon > at) {
        return stats.substr(0, start) + "***" + stats.substr(at);
    }
    return stats.substr(0, colon + 1) + "***" + stats.substr(at);
}

std::optional<std::string> validateSettings(const Settings& settings) {
    auto parsed = detail::parseConfig(settings);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    return std::nullopt;
}

namespace detail {
namespace {

std::optional<std::string> percentDecode(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must exist before from_chars gets a range of two characters. For "%4" the
        // size is 2 and i is 0, so 2 >= 2 rejects it instead of reading past the end.
        if (i + 2 >= in.size()) return std::nullopt;
        int v = 0;
        auto [p, ec] = std::from_chars(in.data() + i + 1, in.data() + i + 3, v, 16);
        // from_chars stops quietly at the first character that is not a hex digit, so "%4g" yields
        // 4 with p one short; comparing p catches that.
        if (ec != std::errc() || p != in.data() + i + 3) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

std::optional<int> parseSmallInt(std::string_view text, int max) {
    auto v = parseInt64(text);
    // The test for '-' is there for "-0", which parses to 0 and would pass the range check.
    // front() needs non-empty text, which holds here because parseInt64 rejects an empty one.
    if (!v || *v < 0 || *v > max || text.front() == '-') return std::nullopt;
    return static_cast<int>(*v);
}

std::variant<Config, std::string> parseRedis(const Settings& settings) {
    const std::string shown = redactedSetting(settings.stats);
    auto bad = [&](const std::string& why) -> std::variant<Config, std::string> {
        return "statistics setting " + shown + ": " + why +
               " (expected redis://[user:password@]host:port[/db])";
    };
    Config c;
    c.kind = Config::Kind::Redis;
    c.settings = settings;
    std::string_view rest = std::string_view(settings.stats).substr(8);  // after "redis://"
    // User info is removed before the search for '/' and the port colon, so those characters in a
    // password are not taken for separators.
    if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // The first colon splits, so further colons belong to the password. Decoding comes after
        // the split, which lets a user name contain a colon written as %3A.
        std::size_t colon = userinfo.find(':');
        if (colon == std::string_view::npos) return bad("give user:password or :password");
        auto user = percentDecode(userinfo.substr(0, colon));
        auto password = percentDecode(userinfo.substr(colon + 1));
        if (!user || !password) return bad("bad percent-encoding in user or password");
        if (password->empty()) return bad("empty password");
        c.user = *user;
        c.password = *password;
    }
    std::string_view hostport = rest;
    if (std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        hostport = rest.substr(0, slash);
        std::string_view db = rest.substr(slash + 1);
        if (db.empty()) return bad("empty database number");
        auto n = parseSmallInt(db, 1 << 20);
        if (!n) return bad("database number is not a number");
        c.db = *n;
    }
    // The last colon is the port separator, because an IPv6 host has colons of its own: [::1]:6379
    // splits into [::1] and 6379.
    std::size_t colon = hostport.rfind(':');
    if (colon == std::string_view::npos) return bad("missing port");
    std::string_view host = hostport.substr(0, colon);
    if (host.starts_with('[')) {
        // An IPv6 address, in brackets as in any URL: redis://[::1]:6379
        if (host.size() < 3 || !host.ends_with(']')) return bad("unclosed [ in the host");
        // c.host holds the bare address; where() puts the brackets back for messages.
        host = host.substr(1, host.size() - 2);
        if (host.find_first_not_of("0123456789abcdefABCDEF:.%") != std::string_view::npos ||
            host.find(':') == std::string_view::npos)
            return bad("not an IPv6 address in [ ]");
    } else if (host.find(':') != std::string_view::npos) {
        return bad("put an IPv6 address in brackets, as [::1]");
    }
    c.host = std::string(host);
    if (c.host.empty()) return bad("missing host");
    std::string_view port = hostport.substr(colon + 1);
    auto p = port.empty() ? std::nullopt : parseSmallInt(port, 65535);
    // parseSmallInt accepts 0, which is no port to connect to, so it is refused separately.
    if (!p || *p == 0) return bad("port is not a number from 1 to 65535");
    c.port = *p;
    // A proxy speaks for several servers: it takes a password only (it logs in to the servers
    // itself) and presents one database, set in its own configuration.
    if (settings.redisProxy == RedisProxy::Yes && !c.user.empty())
        return bad("a proxy takes a password only (redis://:password@host:port)");
    if (settings.redisProxy == RedisProxy::Yes && c.db != 0)
        return bad("a proxy has no database numbers (set redis_db in its configuration)");
    if (settings.connectTimeoutMs <= 0 || settings.commandTimeoutMs <= 0) {
        return bad("timeouts must be positive");
    }
    return c;
}

}  // namespace

std::string Config::where() const {
    if (kind != Kind::Redis) return sqlitePath;
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Matching is exact and case-sensitive. An empty setting ends in the "unknown" error, because the
// default is filled in by statsSetting and not here. For sqlite:/tmp/a the path is what follows
// the 7 characters of the prefix, /tmp/a.
std::variant<Config, std::string> parseConfig(const Settings& settings) {
    const std::string& s = settings.stats;
    if (s == "sqlite" || s.starts_with("sqlite:")) {
        Config c;
        c.kind = Config::Kind::Sqlite;
        c.settings = settings;
        if (s == "sqlite") {
            c.sqlitePath = dataDirectory(settings.dataDirectory) + "/stats.sqlite";
        } else {
            c.sqlitePath = s.substr(7);
            if (c.sqlitePath.empty()) return std::string("statistics setting sqlite: needs a path");
        }
        return c;
    }
    if (s.starts_with("redis://")) return parseRedis(settings);
    return "unknown statistics setting " + redactedSetting(s) +
           " (use sqlite, sqlite:PATH or redis://[user:password@]host:port[/db])";
}

std::string normalizePath(std::string_view path) {
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        // j == i means an empty segment from a leading, doubled or trailing slash. Skipping it
        // makes "" and "/" the same empty root path.
        if (j > i) {
            if (!out.empty()) out += '/';
            out.append(path.substr(i, j - i));
        }
        i = j + 1;
    }
    return out;
}

std::optional<std::int64_t> parseInt64(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "12x" parses as 12 but leaves p at the x, so it is rejected. A value beyond 64 bits sets ec
    // and is rejected as well, not clamped.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// An empty path is the root, so the child is then named alone, without a leading slash.
void logNotInteger(const std::string& path, const std::string& child) {
    // A node may hold any number of such children: rate-limited.
    log::limited(LogLevel::Error, "remote_db not an integer",
                 "remote_db: " + (path.empty() ? child : path + "/" + child) +
                     " holds a value that is not an integer; left out of the snapshot");
}

void logRestarted(const std::string& path, const std::string& child, std::int64_t start) {
    log::limited(LogLevel::Error, "remote_db restarted",
                 "remote_db: " + (path.empty() ? child : path + "/" + child) +
                     " held a value that is not an integer; it restarts from " +
                     std::to_string(start));
}

}  // namespace detail
}  // namespace wyr::remote_db
