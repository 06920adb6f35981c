// Shared back end on a Redis server: one hash per node, key = prefix + node path.
//
// hiredis 0.14 speaks plain TCP only (no TLS). Across an untrusted network put a TLS tunnel in
// front, e.g. stunnel or a TLS-terminating proxy listening on loopback, and point the setting at
// its local end.
//
// An increment is HSETNX of each default, then HINCRBY, in one round trip; a child this client
// has seen exist needs no HSETNX, so an answer after the game's read is one HINCRBY. A child
// that HINCRBY refuses because it holds something other than an integer counts as absent and
// starts again from its default, atomically: through the server-side function, or a WATCH
// transaction where the function is missing.
//
// A reply lost to a dropped connection is reported and never retried: the server may already
// have counted the answer, and counting it twice is worse than losing one.
#include <hiredis/hiredis.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "platform/engine/log.h"
#include "platform/remote_db/backend.h"

namespace wyr::remote_db {
namespace detail {
namespace {

// For each child (name, start, delta): set the default when absent, then add. A child that
// holds something other than an integer counts as absent: an add starts it again from its
// default (HSET, within the same atomic call) and its name follows the values in the reply.
// Atomic because a function runs alone on the server. The old name stays registered for older
// game builds, which read only the values; clients call the new one, so a server still holding
// the function without the restart reports it missing instead of failing half-way.
constexpr const char* kFunctionName = "wyr_increment_v2";
// One body for both forms: HSETNX the defaults, then HINCRBY each non-zero delta; a child that
// holds a non-integer restarts from its default, and its name follows the values in the reply.
constexpr const char* kIncrementBody = R"(  local out, restarted = {}, {}
  for i = 1, #args, 3 do
    redis.call('HSETNX', keys[1], args[i], args[i + 1])
  end
  for i = 1, #args, 3 do
    if args[i + 2] ~= '0' then
      local v = redis.pcall('HINCRBY', keys[1], args[i], args[i + 2])
      if type(v) == 'table' and v.err then
        if not string.find(v.err, 'not an integer', 1, true) then return v end
        redis.call('HSET', keys[1], args[i], args[i + 1])
        v = redis.call('HINCRBY', keys[1], args[i], args[i + 2])
        restarted[#restarted + 1] = args[i]
      end
      out[#out + 1] = v
    end
  end
  for _, name in ipairs(restarted) do out[#out + 1] = name end
  return out
)";
const std::string kLibrary = std::string("#!lua name=wyr\nlocal function increment(keys, args)\n") +
                             kIncrementBody +
                             "end\nredis.register_function('wyr_increment_v2', increment)\n"
                             "redis.register_function('wyr_increment', increment)\n";
// The same for servers without functions (before Redis 7), run with EVALSHA; behind a proxy,
// which carries EVALSHA but not FCALL, too.
const std::string kScript = std::string("local keys, args = KEYS, ARGV\n") + kIncrementBody;

// The name Redis gives a script: its SHA-1 in hex. A proxy carries no SCRIPT LOAD to ask for it.
std::string sha1Hex(std::string_view text) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string m(text);
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    m += static_cast<char>(0x80);
    while (m.size() % 64 != 56) m += '\0';
    for (int i = 7; i >= 0; --i) m += static_cast<char>((bits >> (8 * i)) & 0xff);
    auto rol = [](std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (std::size_t block = 0; block < m.size(); block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            for (int b = 0; b < 4; ++b)
                w[i] = (w[i] << 8) | static_cast<unsigned char>(m[block + 4 * i + b]);
        }
        for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            std::uint32_t t = rol(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rol(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::uint32_t v : h)
        for (int i = 28; i >= 0; i -= 4) out += hex[(v >> i) & 0xf];
    return out;
}
const std::string kScriptSha = sha1Hex(kScript);

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

struct ContextDeleter {
    void operator()(redisContext* c) const { redisFree(c); }
};

timeval toTimeval(int ms) {
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

std::string replyText(const redisReply* r) {
    return r && r->str ? std::string(r->str, r->len) : std::string();
}

bool isError(const redisReply* r) {
    return r && r->type == REDIS_REPLY_ERROR;
}

std::string globEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Read a node, create a missing counter, add to a counter, call the increment function or
// script, check the connection. HSET restarts a counter that is not an integer: the function
// runs with the caller's permissions, and without the function WATCH/MULTI/EXEC/DISCARD do it.
// No DEL, HDEL, SCAN, EVAL, SCRIPT or FUNCTION: a player cannot delete, list or script.
std::vector<std::string> playerAclArgs(const std::string& keyPrefix, const std::string& user,
                                       const std::string& password) {
    std::vector<std::string> args{"ACL",
                                  "SETUSER",
                                  user,
                                  "reset",
                                  "on",
                                  ">" + password,
                                  "~" + globEscape(keyPrefix) + "*",
                                  "resetchannels",
                                  "-@all"};
    for (const char* command : {"ping", "select", "hgetall", "hsetnx", "hincrby", "fcall",
                                "evalsha", "hset", "watch", "multi", "exec", "discard"})
        args.push_back(std::string("+") + command);
    return args;
}

// Commands in wire form, built for a whole pipeline and handed to hiredis in one piece.
class Resp {
  public:
    void command(std::initializer_list<std::string_view> args) {
        header(args.size());
        for (std::string_view a : args) arg(a);
    }
    void header(std::size_t count) {
        buf_ += '*';
        number(static_cast<std::int64_t>(count));
        buf_ += "\r\n";
    }
    void arg(std::string_view a) {
        buf_ += '$';
        number(static_cast<std::int64_t>(a.size()));
        buf_ += "\r\n";
        buf_ += a;
        buf_ += "\r\n";
    }
    void arg(std::int64_t v) {
        char text[24];
        auto end = std::to_chars(text, text + sizeof text, v).ptr;
        arg(std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    const std::string& text() const { return buf_; }
    void clear() { buf_.clear(); }

  private:
    void number(std::int64_t v) {
        char text[24];
        auto end = std::to_chars(text, text + sizeof text, v).ptr;
        buf_.append(text, end);
    }
    std::string buf_;
};

// Limits on what a server may send: no reply of ours comes near them, and a server that breaks
// them (or a bulk header claiming gigabytes) costs a dropped connection, not the memory.
constexpr std::size_t kMaxUnparsedBytes = 16u << 20;
constexpr std::size_t kMaxReplyBytes = 64u << 20;
constexpr long long kMaxReplyElements = 1 << 20;

// What the reply being read has cost so far; the reader's object hooks below charge it.
struct ReplyBudget {
    ReplyBudget() : previous(current) { current = this; }
    ~ReplyBudget() { current = previous; }
    ReplyBudget(const ReplyBudget&) = delete;
    ReplyBudget& operator=(const ReplyBudget&) = delete;

    bool charge(std::size_t bytes, const char* what) {
        used += bytes;
        if (used <= kMaxReplyBytes) return true;
        if (over.empty()) over = std::string("a reply of more than 64 MiB (") + what + ")";
        return false;
    }

    static thread_local ReplyBudget* current;
    ReplyBudget* previous;
    std::size_t used = 0;
    std::string over;
};
thread_local ReplyBudget* ReplyBudget::current = nullptr;

redisReplyObjectFunctions defaultReplyFunctions{};

void* limitedString(const redisReadTask* task, char* str, size_t len) {
    if (ReplyBudget* b = ReplyBudget::current; b && !b->charge(len + sizeof(redisReply), "text"))
        return nullptr;
    return defaultReplyFunctions.createString(task, str, len);
}

void* limitedArray(const redisReadTask* task, int elements) {
    if (ReplyBudget* b = ReplyBudget::current) {
        if (elements > kMaxReplyElements) {
            if (b->over.empty()) b->over = "an array of " + std::to_string(elements) + " elements";
            return nullptr;
        }
        const std::size_t bytes =
            static_cast<std::size_t>(std::max(elements, 0)) * sizeof(redisReply*);
        if (!b->charge(bytes + sizeof(redisReply), "array")) return nullptr;
    }
    return defaultReplyFunctions.createArray(task, elements);
}

// hiredis 0.14 has no reply limits of its own: wrap the reader's object constructors.
void limitReplies(redisContext* c) {
    static redisReplyObjectFunctions limited = [c] {
        defaultReplyFunctions = *c->reader->fn;
        redisReplyObjectFunctions f = defaultReplyFunctions;
        f.createString = limitedString;
        f.createArray = limitedArray;
        return f;
    }();
    c->reader->fn = &limited;
}

// One connection: connect, log in, select, send and receive. The password stays in here.
class Connection {
  public:
    explicit Connection(const Config& config) : config_(config), presetFd_(config.connectedFd) {
        // hiredis writes with plain write(): a peer that went away must give EPIPE, not a signal.
        static std::once_flag once;
        std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
    }

    ~Connection() {
        if (presetFd_ >= 0) ::close(presetFd_);  // handed over but never used
    }

    bool connected() const { return ctx_ != nullptr; }
    void drop() { reset(); }
    const std::string& where() const { return where_; }

    std::optional<std::string> connect() {
        if (auto problem = open()) return problem;
        if (proxy_ == RedisProxy::Detect) {
            if (auto problem = probe()) return problem;
        }
        if (proxy()) {
            // It logs in to its servers itself and presents one database.
            std::string why = !config_.user.empty() ? "takes a password only (redis://:password@"
                                                      "host:port)"
                              : config_.db != 0     ? "has no database numbers (set redis_db in "
                                                      "its configuration)"
                                                    : "";
            if (!why.empty()) {
                reset();
                return "statistics server " + where_ + " is a proxy and " + why;
            }
        }
        if (!config_.password.empty()) {
            std::vector<std::string> auth{"AUTH"};
            if (!config_.user.empty()) auth.push_back(config_.user);
            auth.push_back(config_.password);
            if (auto problem = expectOk(auth, "refused the login")) return problem;
        }
        if (config_.db != 0) {
            if (auto problem = expectOk({"SELECT", std::to_string(config_.db)}, "refused SELECT"))
                return problem;
        }
        return std::nullopt;
    }

    // A proxy in front of several servers (twemproxy): the client keeps to plain key commands.
    bool proxy() const { return proxy_ == RedisProxy::Yes; }

    void append(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lens;
        for (const std::string& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        redisAppendCommandArgv(ctx_.get(), static_cast<int>(args.size()), argv.data(), lens.data());
    }
    void append(const Resp& commands) {
        if (!commands.text().empty())
            redisAppendFormattedCommand(ctx_.get(), commands.text().data(), commands.text().size());
    }

    // Null when the connection failed or the server broke the reply limits; it is then dropped
    // and lostError() says why.
    Reply read() {
        redisContext* c = ctx_.get();
        ReplyBudget budget;
        void* raw = nullptr;
        // hiredis's redisGetReply, with the unparsed buffer checked after every read.
        if (redisGetReplyFromReader(c, &raw) != REDIS_OK) return lose(budget);
        if (!raw) {
            int written = 0;
            do {
                if (redisBufferWrite(c, &written) != REDIS_OK) return lose(budget);
            } while (!written);
            do {
                if (redisBufferRead(c) != REDIS_OK) return lose(budget);
                if (c->reader->len - c->reader->pos > kMaxUnparsedBytes) {
                    budget.over = "more than " + std::to_string(kMaxUnparsedBytes >> 20) +
                                  " MiB of one reply";
                    return lose(budget);
                }
                if (redisGetReplyFromReader(c, &raw) != REDIS_OK) return lose(budget);
            } while (!raw);
        }
        return Reply(static_cast<redisReply*>(raw));
    }

    // From another thread: a blocked read or write returns at once, and no new connection is
    // made.
    void interrupt() {
        std::lock_guard lock(fdMutex_);
        interrupted_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }

    Reply command(const std::vector<std::string>& args) {
        append(args);
        return read();
    }

    const std::string& lostError() const { return lost_; }

  private:
    // Every context goes through here, so interrupt() never touches a closed descriptor.
    void reset(redisContext* c = nullptr) {
        std::lock_guard lock(fdMutex_);
        ctx_.reset(c);
        fd_ = c && !c->err ? c->fd : -1;
        if (fd_ >= 0 && interrupted_) ::shutdown(fd_, SHUT_RDWR);
    }

    Reply lose(const ReplyBudget& budget) {
        lost_ = budget.over.empty()
                    ? describeIoError()
                    : "statistics server " + where_ + " sent " + budget.over +
                          ", over the limit; connection dropped, the request may or may not "
                          "have been applied";
        closedByPeer_ =
            budget.over.empty() && ctx_ &&
            (ctx_->err == REDIS_ERR_EOF || (ctx_->err == REDIS_ERR_IO && errno == ECONNRESET));
        if (!budget.over.empty()) {
            log::limited(LogLevel::Error, "remote_db reply limit", "remote_db: " + lost_);
        }
        reset();
        return nullptr;
    }

    std::optional<std::string> open() {
        if (interrupted_) return "not connecting to statistics server " + where_ + " at quit";
        if (presetFd_ >= 0) {
            reset(redisConnectFd(std::exchange(presetFd_, -2)));
        } else if (presetFd_ == -2) {
            return "cannot connect to statistics server " + where_ + ": its socket was used up";
        } else {
            reset(redisConnectWithTimeout(config_.host.c_str(), config_.port,
                                          toTimeval(config_.settings.connectTimeoutMs)));
        }
        if (!ctx_ || ctx_->err) {
            std::string why = ctx_ ? ctx_->errstr : "out of memory";
            reset();
            return "cannot connect to statistics server " + where_ + ": " + why;
        }
        limitReplies(ctx_.get());
        // Each new context starts without a command timeout; set it every time.
        if (redisSetTimeout(ctx_.get(), toTimeval(config_.settings.commandTimeoutMs)) != REDIS_OK) {
            reset();
            return "cannot set the command timeout for statistics server " + where_;
        }
        return std::nullopt;
    }

    // Before the login, which a proxy takes in another form. A Redis server answers ECHO, or
    // refuses it with a reply (no login yet, no permission); twemproxy closes the connection on
    // a command it does not carry, and other proxies answer with an error of their own. Asked
    // once: the answer holds for every later connection to the same address.
    std::optional<std::string> probe() {
        Reply r = command({"ECHO", "wyr"});
        if (!r && !closedByPeer_) return lost_;  // a timeout tells nothing
        const std::string text = r ? replyText(r.get()) : std::string();
        const bool server = r && (!isError(r.get()) || text.starts_with("NOAUTH") ||
                                  text.starts_with("NOPERM") || text.starts_with("WRONGPASS"));
        proxy_ = server ? RedisProxy::No : RedisProxy::Yes;
        if (server) return std::nullopt;
        log::info("remote_db: statistics server " + where_ +
                  " is a proxy; the client keeps to HGETALL, HSETNX, HINCRBY, HSET, EVALSHA and "
                  "PING there");
        return r ? std::nullopt : open();
    }

    std::string describeIoError() const {
        std::string why = ctx_ ? ctx_->errstr : "no connection";
        if (ctx_ && ctx_->err == REDIS_ERR_IO && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            why = "no reply within " + std::to_string(config_.settings.commandTimeoutMs) + " ms";
        }
        return "connection to statistics server " + where_ + " lost (" + why +
               "); the request may or may not have been applied";
    }

    std::optional<std::string> expectOk(const std::vector<std::string>& args, const char* what) {
        Reply r = command(args);
        if (!r) return lost_;
        if (isError(r.get())) {
            reset();
            return "statistics server " + where_ + " " + what + ": " + replyText(r.get());
        }
        return std::nullopt;
    }

    Config config_;
    std::string where_ = config_.where();
    std::unique_ptr<redisContext, ContextDeleter> ctx_;
    std::string lost_;
    int presetFd_;  // Config::connectedFd until used, then -2
    std::mutex fdMutex_;
    int fd_ = -1;
    std::atomic<bool> interrupted_{false};
    bool closedByPeer_ = false;
    RedisProxy proxy_ = config_.settings.redisProxy;
};

class RedisBackend final : public Backend {
  public:
    explicit RedisBackend(const Config& config)
        : connection_(config),
          skipSeenDefaults_(config.settings.redisSkipSeenDefaults),
          prefix_(config.settings.keyPrefix),
          useFunction_(config.settings.redisIncrement == RedisIncrement::Function) {}

    void interrupt() override { connection_.interrupt(); }

    void execute(const std::vector<Request*>& batch) override {
        std::size_t i = 0;
        while (i < batch.size()) {
            if (!connection_.connected()) {
                known_.clear();  // a server that restarted may have come back empty
                if (auto problem = connection_.connect()) {
                    // Nothing was sent: safe to send again.
                    for (; i < batch.size(); ++i) batch[i]->failNotApplied(*problem);
                    return;
                }
                // A proxy carries EVALSHA but not FCALL, and cannot be asked for the name.
                if (connection_.proxy() && function_ == Mode::Fcall) function_ = Mode::Evalsha;
            }
            if (batch[i]->kind == Request::Kind::Tree) {
                tree(*batch[i++]);
                continue;
            }
            std::size_t j = i;
            while (j < batch.size() && batch[j]->kind != Request::Kind::Tree) ++j;
            pipeline(std::vector<Request*>(batch.begin() + static_cast<std::ptrdiff_t>(i),
                                           batch.begin() + static_cast<std::ptrdiff_t>(j)),
                     true);
            i = j;
        }
    }

  private:
    enum class Mode { Pipeline, Fcall, Evalsha };

    // A child of an increment request that needs a follow-up after the pipeline.
    struct Repair {
        Request* request;
        std::size_t child;
    };
    static constexpr int kTransactionAttempts = 100;

    // The function serves the increments when chosen in the settings, and restarts a counter
    // that is not an integer on the pipeline path.
    Mode incrementMode() const { return useFunction_ ? function_ : Mode::Pipeline; }

    std::string key(const std::string& path) const { return prefix_ + path; }

    std::string serverError(const Request& r, const redisReply* reply) const {
        // Behind a proxy the error comes from, or is about, the server holding the node: most
        // often "Connection refused" or a timeout when that server is down.
        return (connection_.proxy() ? "statistics proxy " : "statistics server ") +
               connection_.where() + " error on " + (r.path.empty() ? std::string("/") : r.path) +
               (connection_.proxy() ? " (from the server that holds it): " : ": ") +
               replyText(reply);
    }

    std::string unexpected(const Request& r) const {
        return "statistics server " + connection_.where() + " gave an unexpected reply on " +
               (r.path.empty() ? std::string("/") : r.path);
    }

    // Adds the commands of one request; returns how many replies it expects. For a pipelined
    // increment, `defaulted` tells which children got an HSETNX.
    int append(Resp& out, const Request& r, Mode mode, std::vector<char>& defaulted) {
        const std::string k = key(r.path);
        switch (r.kind) {
            case Request::Kind::Check:
                out.command({"PING"});
                return 1;
            case Request::Kind::Read:
                out.command({"HGETALL", k});
                return 1;
            case Request::Kind::Tree:
                return 0;  // never pipelined
            case Request::Kind::Update: {
                if (r.values.empty()) return 0;
                out.header(2 + 2 * r.values.size());
                out.arg("HSET");
                out.arg(k);
                for (auto& [child, value] : r.values) {
                    out.arg(child);
                    out.arg(value);
                }
                return 1;
            }
            case Request::Kind::Increment: {
                if (r.increments.empty()) return 0;
                if (mode == Mode::Pipeline) {
                    // Each HSETNX and HINCRBY is atomic on its own, and HSETNX writes only a
                    // missing child, so the sequence is exact under any interleaving. A child
                    // with delta 0 needs only its default.
                    int replies = 0;
                    defaulted.assign(r.increments.size(), 0);
                    for (std::size_t i = 0; i < r.increments.size(); ++i) {
                        const Increment& inc = r.increments[i];
                        if (skipSeenDefaults_ && isKnown(k, inc.child)) continue;
                        defaulted[i] = 1;
                        out.header(4);
                        out.arg("HSETNX");
                        out.arg(k);
                        out.arg(inc.child);
                        out.arg(inc.startIfMissing);
                        ++replies;
                    }
                    for (const Increment& inc : r.increments) {
                        if (inc.delta == 0) continue;
                        out.header(4);
                        out.arg("HINCRBY");
                        out.arg(k);
                        out.arg(inc.child);
                        out.arg(inc.delta);
                        ++replies;
                    }
                    return replies;
                }
                out.header(4 + 3 * r.increments.size());
                if (mode == Mode::Fcall) {
                    out.arg("FCALL");
                    out.arg(kFunctionName);
                } else {
                    out.arg("EVALSHA");
                    out.arg(sha_);
                }
                out.arg("1");
                out.arg(k);
                for (const Increment& inc : r.increments) {
                    out.arg(inc.child);
                    out.arg(inc.startIfMissing);
                    out.arg(inc.delta);
                }
                return 1;
            }
        }
        return 0;
    }

    // Sends every request of the run, then reads the replies in order: one round trip.
    void pipeline(const std::vector<Request*>& run, bool mayLoadFunction) {
        std::vector<int> expected;
        std::vector<Mode> modes;
        std::vector<std::vector<char>> defaulted(run.size());
        resp_.clear();
        for (std::size_t n = 0; n < run.size(); ++n) {
            modes.push_back(incrementMode());
            expected.push_back(append(resp_, *run[n], modes.back(), defaulted[n]));
        }
        connection_.append(resp_);
        repairs_.clear();
        restarts_.clear();
        std::vector<Request*> missingFunction;
        for (std::size_t n = 0; n < run.size(); ++n) {
            Request& r = *run[n];
            std::vector<Reply> replies;
            for (int k = 0; k < expected[n]; ++k) {
                Reply reply = connection_.read();
                if (!reply) {
                    for (std::size_t m = n; m < run.size(); ++m)
                        run[m]->fail(connection_.lostError());
                    // Their follow-up below will not be sent: they are not fully applied.
                    for (const Repair& fix : repairs_) fix.request->fail(connection_.lostError());
                    for (const Repair& fix : restarts_) fix.request->fail(connection_.lostError());
                    return;
                }
                replies.push_back(std::move(reply));
            }
            if (modes[n] != Mode::Pipeline && r.kind == Request::Kind::Increment &&
                !replies.empty() && functionMissing(replies[0].get())) {
                missingFunction.push_back(&r);  // the server ran nothing: safe to send again
                continue;
            }
            interpret(r, modes[n], replies, defaulted[n]);
        }
        if (!repairs_.empty()) repair();
        if (!restarts_.empty()) restart();
        if (missingFunction.empty()) return;
        std::optional<std::string> problem = mayLoadFunction
                                                 ? loadFunction("using HSETNX and HINCRBY instead")
                                                 : std::optional<std::string>(
                                                       "the increment function is still missing on "
                                                       "statistics server " +
                                                       connection_.where());
        if (problem) {
            for (Request* r : missingFunction) r->fail(*problem);
            return;
        }
        pipeline(missingFunction, false);
    }

    static bool functionMissing(const redisReply* r) {
        if (!isError(r)) return false;
        std::string text = replyText(r);
        return text.starts_with("NOSCRIPT") ||
               text.find("Function not found") != std::string::npos ||
               text.find("unknown command") != std::string::npos;
    }

    // The function is missing (a fresh server, or one restarted without persistence): load it,
    // else fall back to the script cache, else to doing without (`instead` says how). Returns a
    // problem only when the connection itself failed.
    std::optional<std::string> loadFunction(const std::string& instead) {
        if (connection_.proxy()) {
            // The proxy carries no SCRIPT LOAD, and this is only one of its servers.
            log::warning(
                "remote_db: the increment script is missing on a server behind statistics "
                "proxy " +
                connection_.where() + " (run wyr-stats setup-redis on every server); " + instead);
            function_ = Mode::Pipeline;
            return std::nullopt;
        }
        if (function_ == Mode::Fcall) {
            Reply r = connection_.command({"FUNCTION", "LOAD", "REPLACE", kLibrary});
            if (!r) return connection_.lostError();
            if (!isError(r.get())) return std::nullopt;
            if (replyText(r.get()).find("unknown command") == std::string::npos) {
                log::warning(
                    "remote_db: the increment function is not loaded on statistics server " +
                    connection_.where() + " (run wyr-stats setup-redis): " + replyText(r.get()) +
                    "; " + instead);
                function_ = Mode::Pipeline;
                return std::nullopt;
            }
            function_ = Mode::Evalsha;  // a server before Redis 7
        }
        Reply r = connection_.command({"SCRIPT", "LOAD", kScript});
        if (!r) return connection_.lostError();
        if (isError(r.get()) || r->type != REDIS_REPLY_STRING) {
            log::warning("remote_db: cannot load the increment script on statistics server " +
                         connection_.where() + ": " + replyText(r.get()) + "; " + instead);
            function_ = Mode::Pipeline;
            return std::nullopt;
        }
        sha_ = replyText(r.get());
        return std::nullopt;
    }

    static bool notAnInteger(const redisReply* r) {
        return isError(r) && replyText(r).find("not an integer") != std::string::npos;
    }

    // An increment refused by the server is not applied when no add went through: on the
    // pipeline no HINCRBY reply is a number; through the function, an error stops it at or
    // before its only add. (A default set by HSETNX changes no count.)
    static bool noAddApplied(const Request& r, Mode mode, const std::vector<Reply>& replies,
                             const std::vector<char>& defaulted) {
        if (r.kind != Request::Kind::Increment) return false;
        if (mode != Mode::Pipeline) {
            return std::count_if(r.increments.begin(), r.increments.end(),
                                 [](const Increment& inc) { return inc.delta != 0; }) <= 1;
        }
        const auto first =
            static_cast<std::size_t>(std::count(defaulted.begin(), defaulted.end(), 1));
        for (std::size_t i = first; i < replies.size(); ++i)
            if (replies[i] && replies[i]->type == REDIS_REPLY_INTEGER) return false;
        return true;
    }

    // An error reply from a server is its refusal: nothing ran. A proxy also answers with an
    // error of its own when the server holding the node fails (reset, timeout): that server
    // may have applied the command first. So behind a proxy only the server's own refusals
    // count as certain.
    bool refusedByServer(const redisReply* reply) const {
        if (!connection_.proxy()) return true;
        const std::string text = replyText(reply);
        for (const char* refusal : {"NOPERM", "WRONGTYPE", "NOSCRIPT", "NOAUTH"})
            if (text.starts_with(refusal)) return true;
        return false;
    }

    void interpret(Request& r, Mode mode, const std::vector<Reply>& replies,
                   const std::vector<char>& defaulted) {
        for (const Reply& reply : replies) {
            // An HINCRBY refused for a counter that is not an integer added nothing: restarted
            // below, once every reply of the run is in.
            if (!isError(reply.get()) || (mode == Mode::Pipeline && notAnInteger(reply.get())))
                continue;
            if (noAddApplied(r, mode, replies, defaulted) && refusedByServer(reply.get()))
                return r.failNotApplied(serverError(r, reply.get()));
            return r.fail(serverError(r, reply.get()));
        }
        DataSnapshot snap(keyOf(r.path), std::nullopt);
        switch (r.kind) {
            case Request::Kind::Check:
            case Request::Kind::Update:
            case Request::Kind::Tree:
                return r.succeed();
            case Request::Kind::Read:
                if (!replies.empty()) addHash(snap, r.path, replies[0].get());
                for (const DataSnapshot& child : snap.children())
                    remember(key(r.path), child.key());
                return r.succeed(std::move(snap));
            case Request::Kind::Increment: {
                if (replies.empty()) return r.succeed(std::move(snap));
                const std::size_t n = r.increments.size();
                // Pipeline: the HINCRBY replies follow the HSETNX ones.
                std::size_t next = mode == Mode::Pipeline
                                       ? static_cast<std::size_t>(
                                             std::count(defaulted.begin(), defaulted.end(), 1))
                                       : 0;
                std::size_t counted = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    const Increment& inc = r.increments[k];
                    if (inc.delta == 0) continue;
                    const redisReply* v = nullptr;
                    if (mode == Mode::Pipeline) {
                        v = next < replies.size() ? replies[next++].get() : nullptr;
                    } else if (replies[0]->type == REDIS_REPLY_ARRAY &&
                               counted < replies[0]->elements) {
                        v = replies[0]->element[counted];
                    }
                    ++counted;
                    if (mode == Mode::Pipeline && notAnInteger(v)) {
                        restarts_.push_back({&r, k});
                        continue;
                    }
                    if (!v || v->type != REDIS_REPLY_INTEGER) return r.fail(unexpected(r));
                    snap.ensureChild(inc.child).setValue(v->integer);
                    // Sent without its default but it came back as just the delta: the child
                    // had vanished (deleted by an administrator, or a server restarted empty).
                    if (mode == Mode::Pipeline && !defaulted[k] && v->integer == inc.delta &&
                        inc.startIfMissing != 0)
                        repairs_.push_back({&r, k});
                }
                if (mode == Mode::Pipeline) {
                    for (const Increment& inc : r.increments) remember(key(r.path), inc.child);
                } else if (replies[0]->type == REDIS_REPLY_ARRAY) {
                    // The children the function started again follow the values.
                    for (std::size_t e = counted; e < replies[0]->elements; ++e)
                        logRestartedChild(r, replyText(replies[0]->element[e]));
                }
                return r.succeed(std::move(snap));
            }
        }
    }

    // Children seen to exist need no HSETNX: players cannot delete them. The game reads a
    // question before it is answered, so an answer is usually one HINCRBY.
    static std::string knownKey(const std::string& k, const std::string& child) {
        return k + '\0' + child;
    }
    bool isKnown(const std::string& k, const std::string& child) const {
        return known_.count(knownKey(k, child)) != 0;
    }
    void remember(const std::string& k, const std::string& child) {
        if (!skipSeenDefaults_) return;
        if (known_.size() > 100000) known_.clear();  // bounded; forgetting only costs an HSETNX
        known_.insert(knownKey(k, child));
    }

    // A child that had vanished was created by HINCRBY from 0: add its start value, and give
    // its siblings theirs. Exact even when others answer in between: only the client whose
    // HINCRBY created the child sees exactly its delta, and HSETNX by others finds it present.
    void repair() {
        resp_.clear();
        for (const Repair& fix : repairs_) {
            const Request& r = *fix.request;
            const std::string k = key(r.path);
            for (const Increment& inc : r.increments) {
                resp_.command({"HSETNX", k, inc.child, std::to_string(inc.startIfMissing)});
            }
            const Increment& inc = r.increments[fix.child];
            resp_.command({"HINCRBY", k, inc.child, std::to_string(inc.startIfMissing)});
            log::warning("remote_db: " + r.path + "/" + inc.child +
                         " had vanished from statistics server " + connection_.where() +
                         "; started it again from " + std::to_string(inc.startIfMissing));
        }
        connection_.append(resp_);
        std::size_t fixIndex = 0;
        for (const Repair& fix : repairs_) {
            Request& r = *fix.request;
            Reply last;
            for (std::size_t i = 0; i <= r.increments.size(); ++i) {
                last = connection_.read();
                if (!last) {
                    for (std::size_t m = fixIndex; m < repairs_.size(); ++m)
                        repairs_[m].request->fail(connection_.lostError());
                    return;
                }
            }
            ++fixIndex;
            if (isError(last.get()) || last->type != REDIS_REPLY_INTEGER) {
                r.fail(serverError(r, last.get()));
                continue;
            }
            r.snapshot.ensureChild(r.increments[fix.child].child).setValue(last->integer);
        }
    }

    void logRestartedChild(const Request& r, const std::string& child) const {
        for (const Increment& inc : r.increments)
            if (inc.child == child) return logRestarted(r.path, child, inc.startIfMissing);
    }

    // HINCRBY refused these children: they hold something other than an integer, and nothing
    // was added. They count as absent, so each starts again from its default plus its delta.
    // That must be atomic against every other client: a read followed by a plain HSET would
    // lose an answer given in between. The function checks and writes in one call; without it,
    // a WATCH transaction on the node does the same.
    void restart() {
        std::vector<Repair> pending;
        pending.swap(restarts_);
        if (!connection_.connected()) {
            for (const Repair& fix : pending) fix.request->fail(connection_.lostError());
            return;
        }
        if (connection_.proxy()) {
            // No WATCH through a proxy: the script is the one atomic way there. The proxy sends
            // it, by its one key, to the server holding the node. Where that server has no
            // script, nothing ran and the answer fails.
            for (const Repair& fix : restartByFunction(pending, Mode::Evalsha, false)) {
                Request& r = *fix.request;
                const std::string why =
                    "statistics proxy " + connection_.where() + ": " + r.path + "/" +
                    r.increments[fix.child].child +
                    " holds a value that is not an integer, and the server holding it has no "
                    "increment script to restart it (run wyr-stats setup-redis on every server)";
                // Sent again later only when this child was the request's one add.
                const bool alone =
                    std::count_if(r.increments.begin(), r.increments.end(),
                                  [](const Increment& inc) { return inc.delta != 0; }) <= 1;
                alone ? r.failNotApplied(why + "; nothing was added") : r.fail(why);
            }
            return;
        }
        if (function_ != Mode::Pipeline) pending = restartByFunction(pending, function_, true);
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (restartByTransaction(pending[i])) continue;
            for (std::size_t m = i + 1; m < pending.size(); ++m)
                pending[m].request->fail(connection_.lostError());
            return;
        }
    }

    // One call of the function per child, in one round trip. Returns the children it could not
    // take because the server has no function and this account cannot load one.
    std::vector<Repair> restartByFunction(const std::vector<Repair>& fixes, Mode mode,
                                          bool mayLoad) {
        resp_.clear();
        for (const Repair& fix : fixes) {
            const Increment& inc = fix.request->increments[fix.child];
            resp_.header(7);
            if (mode == Mode::Fcall) {
                resp_.arg("FCALL");
                resp_.arg(kFunctionName);
            } else {
                resp_.arg("EVALSHA");
                resp_.arg(sha_);
            }
            resp_.arg("1");
            resp_.arg(key(fix.request->path));
            resp_.arg(inc.child);
            resp_.arg(inc.startIfMissing);
            resp_.arg(inc.delta);
        }
        connection_.append(resp_);
        std::vector<Repair> missing;
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            Request& r = *fixes[i].request;
            const Increment& inc = r.increments[fixes[i].child];
            Reply reply = connection_.read();
            if (!reply) {
                for (std::size_t m = i; m < fixes.size(); ++m)
                    fixes[m].request->fail(connection_.lostError());
                for (const Repair& fix : missing) fix.request->fail(connection_.lostError());
                return {};
            }
            if (functionMissing(reply.get())) {
                missing.push_back(fixes[i]);  // nothing ran
                continue;
            }
            if (isError(reply.get())) {
                r.fail(serverError(r, reply.get()));
                continue;
            }
            if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 1 ||
                reply->element[0]->type != REDIS_REPLY_INTEGER) {
                r.fail(unexpected(r));
                continue;
            }
            r.snapshot.ensureChild(inc.child).setValue(reply->element[0]->integer);
            // No name back: another client restarted it first, and this call only added.
            if (reply->elements > 1) logRestarted(r.path, inc.child, inc.startIfMissing);
        }
        if (missing.empty() || !mayLoad) return missing;
        if (auto problem = loadFunction("restarting counters that are not integers with WATCH, "
                                        "MULTI and EXEC instead")) {
            for (const Repair& fix : missing) fix.request->fail(*problem);
            return {};
        }
        return function_ == Mode::Pipeline ? missing : restartByFunction(missing, function_, false);
    }

    // WATCH the node, read it, then either add (another client restarted the child meanwhile)
    // or set the default and add inside MULTI/EXEC, which fails when anyone wrote the node in
    // between; then try again. MULTI is confirmed before any write is sent, so a refused MULTI
    // can never leave the HSET running on its own. False when the connection was lost (the
    // request is failed then).
    bool restartByTransaction(const Repair& fix) {
        Request& r = *fix.request;
        const Increment& inc = r.increments[fix.child];
        const std::string k = key(r.path);
        auto readAll = [&](std::size_t count, std::vector<Reply>& out) {
            out.clear();
            for (std::size_t i = 0; i < count; ++i) {
                out.push_back(connection_.read());
                if (!out.back()) {
                    r.fail(connection_.lostError());
                    return false;
                }
            }
            return true;
        };
        std::vector<Reply> replies;
        for (int attempt = 0; attempt < kTransactionAttempts; ++attempt) {
            resp_.clear();
            resp_.command({"WATCH", k});
            resp_.command({"HGETALL", k});
            resp_.command({"MULTI"});
            connection_.append(resp_);
            if (!readAll(3, replies)) return false;
            const bool inMulti = !isError(replies[2].get());
            const redisReply* refused = isError(replies[0].get())   ? replies[0].get()
                                        : isError(replies[1].get()) ? replies[1].get()
                                                                    : replies[2].get();
            if (isError(refused) || replies[1]->type != REDIS_REPLY_ARRAY) {
                const std::string why = isError(refused) ? serverError(r, refused) : unexpected(r);
                if (inMulti) {
                    connection_.append({"DISCARD"});
                    if (!readAll(1, replies)) return false;
                }
                r.fail(why);
                return true;
            }
            std::optional<std::int64_t> now;
            bool present = false;
            const redisReply* hash = replies[1].get();
            for (std::size_t i = 0; i + 1 < hash->elements; i += 2) {
                if (replyText(hash->element[i]) != inc.child) continue;
                present = true;
                now = parseInt64(replyText(hash->element[i + 1]));
            }
            resp_.clear();
            if (now) {
                // Restarted by another client meanwhile: a plain add is exact again.
                resp_.command({"DISCARD"});
                resp_.command({"HINCRBY", k, inc.child, std::to_string(inc.delta)});
                connection_.append(resp_);
                if (!readAll(2, replies)) return false;
                if (isError(replies[1].get()) || replies[1]->type != REDIS_REPLY_INTEGER) {
                    r.fail(serverError(r, replies[1].get()));
                    return true;
                }
                r.snapshot.ensureChild(inc.child).setValue(replies[1]->integer);
                return true;
            }
            resp_.command({"HSET", k, inc.child, std::to_string(inc.startIfMissing)});
            resp_.command({"HINCRBY", k, inc.child, std::to_string(inc.delta)});
            resp_.command({"EXEC"});
            connection_.append(resp_);
            if (!readAll(3, replies)) return false;
            const redisReply* exec = replies[2].get();
            if (exec->type == REDIS_REPLY_NIL) continue;  // the node changed: look again
            if (isError(exec) || exec->type != REDIS_REPLY_ARRAY || exec->elements != 2 ||
                exec->element[1]->type != REDIS_REPLY_INTEGER) {
                r.fail(isError(exec) ? serverError(r, exec) : unexpected(r));
                return true;
            }
            r.snapshot.ensureChild(inc.child).setValue(exec->element[1]->integer);
            if (present) logRestarted(r.path, inc.child, inc.startIfMissing);
            return true;
        }
        r.fail("statistics server " + connection_.where() + ": " + r.path + "/" + inc.child +
               " holds a value that is not an integer, and the node kept changing while it was "
               "being restarted");
        return true;
    }

    static void addHash(DataSnapshot& node, const std::string& path, const redisReply* r) {
        if (!r || r->type != REDIS_REPLY_ARRAY) return;
        for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
            std::string child = replyText(r->element[i]);
            if (auto v = parseInt64(replyText(r->element[i + 1]))) {
                node.ensureChild(child).setValue(*v);
            } else {
                logNotInteger(path, child);
            }
        }
    }

    // This node and all below: SCAN for the keys, then HGETALL them in one pipeline.
    void tree(Request& r) {
        if (connection_.proxy())
            return r.fail("statistics server " + connection_.where() +
                          " is a proxy, which cannot list keys (SCAN): read each server behind "
                          "it on its own address");
        const std::string base = key(r.path);
        const std::string match = globEscape(base) + (r.path.empty() ? "*" : "/*");
        const std::string below = r.path.empty() ? base : base + "/";
        std::vector<std::string> keys{base};
        std::string cursor = "0";
        do {
            Reply reply = connection_.command({"SCAN", cursor, "MATCH", match, "COUNT", "1000"});
            if (!reply) return r.fail(connection_.lostError());
            if (isError(reply.get())) return r.fail(serverError(r, reply.get()));
            if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 2)
                return r.fail(unexpected(r));
            cursor = replyText(reply->element[0]);
            const redisReply* found = reply->element[1];
            for (std::size_t i = 0; i < found->elements; ++i) {
                // A server may list anything: only keys below this node are read.
                std::string k = replyText(found->element[i]);
                if (k != base && k.starts_with(below)) keys.push_back(std::move(k));
            }
        } while (cursor != "0");
        for (const std::string& k : keys) connection_.append({"HGETALL", k});
        DataSnapshot root(keyOf(r.path), std::nullopt);
        for (const std::string& k : keys) {
            Reply reply = connection_.read();
            if (!reply) return r.fail(connection_.lostError());
            if (reply->type != REDIS_REPLY_ARRAY) continue;  // not a hash: not one of our nodes
            std::string path = k.substr(prefix_.size());
            DataSnapshot* node = &root;
            std::string rest = normalizePath(std::string_view(path).substr(r.path.size()));
            std::size_t i = 0;
            while (i < rest.size()) {
                std::size_t j = rest.find('/', i);
                if (j == std::string::npos) j = rest.size();
                node = &node->ensureChild(rest.substr(i, j - i));
                i = j + 1;
            }
            addHash(*node, path, reply.get());
        }
        r.succeed(std::move(root));
    }

    static std::string keyOf(const std::string& path) {
        std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    Connection connection_;
    Resp resp_;
    std::vector<Repair> repairs_;   // children that had vanished
    std::vector<Repair> restarts_;  // children refused by HINCRBY: not integers
    std::unordered_set<std::string> known_;
    bool skipSeenDefaults_;
    std::string prefix_;
    bool useFunction_;
    // How this server runs the function: FCALL until it turns out to have no functions, then
    // EVALSHA; Pipeline once neither could be loaded.
    Mode function_ = Mode::Fcall;
    std::string sha_ = kScriptSha;
};

}  // namespace

std::unique_ptr<Backend> makeRedisBackend(const Config& config) {
    return std::make_unique<RedisBackend>(config);
}

}  // namespace detail

namespace {

// An administrator's connection to one server (not a proxy), or the problem.
std::variant<std::unique_ptr<detail::Connection>, std::string> adminConnection(
    const Settings& settings) {
    auto parsed = detail::parseConfig(settings);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    const detail::Config& config = std::get<detail::Config>(parsed);
    if (config.kind != detail::Config::Kind::Redis)
        return std::string("setup-redis needs a redis:// statistics setting");
    auto connection = std::make_unique<detail::Connection>(config);
    if (auto problem = connection->connect()) return *problem;
    if (connection->proxy())
        return "statistics server " + config.where() +
               " is a proxy; set up each server behind it on its own address";
    return connection;
}

}  // namespace

std::optional<std::string> setupRedis(const Settings& settings) {
    auto made = adminConnection(settings);
    if (auto* problem = std::get_if<std::string>(&made)) return *problem;
    detail::Connection& connection = *std::get<0>(made);
    const std::string where = connection.where();
    // The script serves clients behind a proxy (and servers before Redis 7). The script cache
    // is not persisted: after a restart, run this again.
    detail::Reply r = connection.command({"SCRIPT", "LOAD", detail::kScript});
    if (!r) return connection.lostError();
    if (detail::isError(r.get()))
        return "statistics server " + where + " refused SCRIPT LOAD: " + detail::replyText(r.get());
    r = connection.command({"FUNCTION", "LOAD", "REPLACE", detail::kLibrary});
    if (!r) return connection.lostError();
    if (!detail::isError(r.get())) return std::nullopt;
    std::string text = detail::replyText(r.get());
    // Before Redis 7 there are no functions; clients use the script, and reload it on NOSCRIPT
    // when their account may.
    if (text.find("unknown command") != std::string::npos) return std::nullopt;
    return "statistics server " + where + " refused FUNCTION LOAD: " + text;
}

std::optional<std::string> setupRedisPlayer(const Settings& settings, const std::string& user,
                                            const std::string& password) {
    auto made = adminConnection(settings);
    if (auto* problem = std::get_if<std::string>(&made)) return *problem;
    detail::Connection& connection = *std::get<0>(made);
    detail::Reply r = connection.command(detail::playerAclArgs(settings.keyPrefix, user, password));
    if (!r) return connection.lostError();
    if (detail::isError(r.get()))
        return "statistics server " + connection.where() + " refused the player account " + user +
               ": " + detail::replyText(r.get());
    // Accounts are not in the data files: without an ACL file a restart forgets it, and the
    // proxy's login then fails (or, for "default", gets every right back).
    r = connection.command({"ACL", "SAVE"});
    if (!r) return connection.lostError();
    if (detail::isError(r.get())) {
        const std::string text = detail::replyText(r.get());
        log::warning("remote_db: statistics server " + connection.where() +
                     " keeps the player account in memory only (" +
                     (text.find("ACL file") != std::string::npos ? "no ACL file" : text) +
                     "): a restart forgets it; start the server with --aclfile");
    }
    return std::nullopt;
}

std::string redisPlayerAcl(const std::string& keyPrefix, const std::string& user,
                           const std::string& password) {
    std::string line;
    for (const std::string& a : detail::playerAclArgs(keyPrefix, user, password))
        line += (line.empty() ? "" : " ") + a;
    return line;
}

}  // namespace wyr::remote_db
