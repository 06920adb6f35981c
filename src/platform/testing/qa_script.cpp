/*
 * Turns a text script into a list of commands, plays them against a TestHost and reports
 * expectations, errors, screenshots and dumps as lines of JSON. Parsing needs no world: it checks
 * spelling, numbers and ranges, and leaves object names as text. Names are looked up while the
 * script runs, so a command can use an object that an earlier one brought up. A failed expectation
 * is counted and the run goes on, whereas a failed action ends it. A closing line with the totals
 * comes out in both cases.
 */
#include "platform/testing/qa_script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/store/key_value_store.h"
#include "platform/ui/ui.h"

namespace wyr {

using nlohmann::json;

void JsonLines::emit(const json& j) {
    // The replace handler puts a substitute character where the text is not valid UTF-8; the
    // default handler would throw and lose the line. Dumping before taking the lock keeps the
    // locked part short.
    std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    if (write_) {
        // The writer runs with the mutex held and gets the text without a line break. It must not
        // call emit on the same object, since this mutex cannot be locked twice by one thread.
        write_(s);
        return;
    }
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so a reader on a pipe sees progress at once and keeps the lines written
    // before a crash.
    std::fflush(stdout);
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return is dropped at the back because lines are split at the line feed, which
    // leaves one on each line of a CRLF script.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads the words of one line; a word in double quotes may hold spaces.
class Cursor {
  public:
    explicit Cursor(std::string_view s) : s_(s) {}
    // Takes the next word and moves past it. False means either the end of the line or a quote
    // that is never closed; in the second case the text stays unread, so done() is still false and
    // the parser can tell the two apart. A quote counts only at the start of a word, and "" gives
    // an empty word with true.
    bool word(std::string& out) {
        s_ = trim(s_);
        if (s_.empty()) return false;
        if (s_.front() == '"') {
            size_t end = s_.find('"', 1);
            if (end == std::string_view::npos) return false;
            out = std::string(s_.substr(1, end - 1));
            s_.remove_prefix(end + 1);
            return true;
        }
        size_t end = s_.find_first_of(" \t");
        out = std::string(s_.substr(0, end));
        s_.remove_prefix(end == std::string_view::npos ? s_.size() : end);
        return true;
    }
    // Returns what is left without moving past it, and with any quotes still in place, so `expect
    // key K "a b"` compares against a value that includes the quotes.
    std::string rest() { return std::string(trim(s_)); }
    bool done() { return trim(s_).empty(); }

  private:
    std::string_view s_;
};

// Finite numbers only: nan and inf parse, but no time or place is made of them.
bool number(std::string_view s, double& out) {
    // The whole word has to be used up: "3s" parses as 3 but stops at the s and is refused. `out`
    // may have been written even when the result is false.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A point far outside any screen is a typo; so is a wait longer than an hour.
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxSeconds = 3600;

// Whole numbers from -1 to 99. "3.0" is refused because the integer parse stops at the dot.
bool sceneNumber(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= -1 && out <= 99;
}

// Splits at the first comma, so "1,2,3" fails: its second half "2,3" is not one number. `out`
// changes only on success, which lets callers try a point first and fall back to a name.
bool point(std::string_view s, Vec2& out) {
    size_t comma = s.find(',');
    double x = 0, y = 0;
    if (comma == std::string_view::npos || !number(s.substr(0, comma), x) ||
        !number(s.substr(comma + 1), y) || std::abs(x) > kMaxCoordinate ||
        std::abs(y) > kMaxCoordinate)
        return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// "inf,1" or "1e30,0" was meant as a point, not as the name of an object.
bool meantAsPoint(std::string_view s) {
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    double x = 0;
    const std::string_view first = s.substr(0, comma);
    auto [p, ec] = std::from_chars(first.data(), first.data() + first.size(), x);
    // Only the part before the comma decides. "1e999,0" overflows and still counts as a number,
    // and "12,abc" counts too, while "Door,5" stops at the D and stays a name.
    return p == first.data() + first.size() &&
           (ec == std::errc() || ec == std::errc::result_out_of_range);
}

// `\n` in a script value is a line break; `\\` a backslash.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Other backslash pairs, and a lone backslash at the end, are kept as written. Both
        // characters of a known pair are consumed together, so a doubled backslash followed by n
        // gives one backslash and an n, not a line break.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Visits parents before their children, inactive objects included. A destroyed object is skipped
// with everything below it.
void forEachObject(World& world, const std::function<void(GameObject&)>& fn) {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (o.isDestroyed()) return;
        fn(o);
        for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    for (GameObject* root : world.roots()) walk(*root);
}

// Objects by name or "A/B" path as World::findObject reads them, but inactive ones too.
std::vector<GameObject*> findAll(World& world, std::string_view name) {
    // Without a slash the position is npos and substr takes the whole name. With "A/B/C", each
    // object named A is asked for "B/C", so several objects called A can each add a match.
    size_t slash = name.find('/');
    std::string_view first = name.substr(0, slash);
    std::vector<GameObject*> out;
    forEachObject(world, [&](GameObject& o) {
        if (o.name() != first) return;
        if (slash == std::string_view::npos) {
            out.push_back(&o);
        } else if (GameObject* f = o.find(name.substr(slash + 1))) {
            out.push_back(f);
        }
    });
    return out;
}

// Why an active object does not show (its image switched off or clear, or a fade group over it
// at opacity 0); empty when it shows.
std::string hiddenBecause(const GameObject& o) {
    // An object without an image is judged by the fade groups alone.
    if (auto* img = o.getComponent<Image>()) {
        if (!img->enabled()) return "its image is off";
        if (img->color.a <= 0.001f) return "its image is clear";
    }
    // The walk starts at the object itself and goes up to the root, so the nearest group at zero
    // is the one named. A disabled group hides nothing.
    for (const GameObject* g = &o; g; g = g->parent())
        if (auto* f = g->getComponent<FadeGroup>(); f && f->enabled() && f->alpha <= 0.001f)
            return "the fade group of " + g->name() + " is at 0";
    return {};
}

}  // namespace

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    // The file type is checked before opening, because opening a pipe could block until someone
    // writes to it.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        error = "cannot read script " + path +
                (ec ? ": " + ec.message() : std::string(": not a regular file"));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    // Room for one byte over the limit tells a full file from one that is too long: 1048576 bytes
    // pass, while a longer file yields 1048577 and is refused without reading the rest of it.
    text.assign(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file sets the stream's fail state, which is expected here; gcount still gives the
    // number of bytes that arrived.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = "script " + path + " is over " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    return true;
}

// Appends to `out` without clearing it. On failure the commands from the lines before the bad one
// are still in there.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error) {
    using K = ScriptCommand::Kind;
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // The last line may lack a line feed; then all the remaining text is dropped and the loop
        // ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Blank lines and comments are counted too, so the number matches what an editor shows.
        ++lineNo;
        std::string_view line = trim(raw);
        // A # opens a comment only as the first character of the trimmed line; later on it is part
        // of a word or value.
        if (line.empty() || line.front() == '#') continue;
        ScriptCommand c;
        c.line = lineNo;
        c.source = std::string(line);
        Cursor cur(line);
        std::string verb, w;
        // The result can be ignored: the line is not empty, so this fails only on an unclosed
        // quote, and the empty verb then ends up as an unknown command.
        cur.word(verb);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why + ": " + std::string(line);
            return false;
        };
        auto seconds = [&](double& s) {
            return cur.word(w) && number(w, s) && s >= 0 && s <= kMaxSeconds;
        };
        // Tries a point first, then a name. A word that looks like a broken point is refused here,
        // as it would otherwise fail much later as a missing object.
        auto target = [&]() {
            if (!cur.word(w)) return false;
            if (point(w, c.point)) return true;
            if (meantAsPoint(w)) return false;
            c.name = w;
            return true;
        };
        if (verb == "wait") {
            c.kind = K::Wait;
            if (!seconds(c.seconds)) return fail("wait needs seconds");
        } else if (verb == "tap" || verb == "press") {
            c.kind = verb == "tap" ? K::Tap : K::Press;
            if (!target()) return fail(verb + " needs NAME or X,Y");
        } else if (verb == "move") {
            c.kind = K::Move;
            if (!target()) return fail("move needs NAME or X,Y");
            // A bare `move` ends here and jumps in one frame. An unclosed quote also gives false,
            // and the check for extra words below catches it.
            if (cur.word(w)) {
                if (w != "over" || !seconds(c.seconds)) return fail("expected 'over S'");
                c.over = true;
            }
        } else if (verb == "release") {
            c.kind = K::Release;
        } else if (verb == "drag") {
            c.kind = K::Drag;
            if (!target()) return fail("drag needs NAME or X,Y");
            if (!cur.word(w) || (w != "to" && w != "by"))
                return fail("expected 'to X,Y' or 'by DX,DY'");
            c.by = w == "by";
            if (!cur.word(w)) return fail("expected a point X,Y");
            if (!point(w, c.target)) {
                // An offset has to be numbers, so only `to` may go on and read the word as an
                // object name.
                if (c.by) return fail("expected an offset DX,DY");
                if (meantAsPoint(w)) return fail("expected a point X,Y");
                c.targetName = w;  // to an object's centre, resolved when the drag starts
            }
            if (!cur.word(w) || w != "over" || !seconds(c.seconds))
                return fail("expected 'over S'");
        } else if (verb == "expect") {
            if (!cur.word(w)) return fail("expect needs scene, key, text or active");
            if (w == "scene") {
                c.kind = K::ExpectScene;
                if (!cur.word(w) || !sceneNumber(w, c.scene))
                    return fail("expect scene needs a scene number");
            } else if (w == "key") {
                c.kind = K::ExpectKey;
                if (!cur.word(c.key)) return fail("expect key needs KEY VALUE");
                // The rest of the line is the value, so it may hold spaces without quotes. With
                // nothing left, the expected value is the empty string.
                c.value = unescape(cur.rest());
            } else if (w == "text") {
                c.kind = K::ExpectText;
                if (!cur.word(c.name)) return fail("expect text needs NAME TEXT");
                c.value = unescape(cur.rest());
            } else if (w == "active" || w == "shown") {
                c.kind = w == "active" ? K::ExpectActive : K::ExpectShown;
                // Kept for the message, because `w` is overwritten by the next word.
                const std::string what = w;
                if (!cur.word(c.name) || !cur.word(w) || (w != "true" && w != "false"))
                    return fail("expect " + what + " needs NAME true|false");
                c.active = w == "true";
            } else {
                return fail("unknown expectation '" + w + "'");
            }
        } else if (verb == "screenshot") {
            c.kind = K::Screenshot;
            c.file = cur.rest();
            if (c.file.empty()) return fail("screenshot needs a file");
        } else if (verb == "dump") {
            c.kind = K::Dump;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        // These three kinds take the rest of the line through rest(), which leaves it unread, so
        // done() would wrongly report extra words for them.
        if (c.kind != K::ExpectKey && c.kind != K::ExpectText && c.kind != K::Screenshot &&
            !cur.done())
            return fail("unexpected words at the end");
        out.push_back(std::move(c));
    }
    return true;
}

ScriptRunner::ScriptRunner(TestHost& host, JsonLines& out, Screenshot screenshot)
    : host_(host), out_(out), screenshot_(std::move(screenshot)) {}

// Gives the canvas point for a command at this moment. An object that moves afterwards is not
// followed, and an inactive one counts as missing.
bool ScriptRunner::resolve(const ScriptCommand& c, Vec2& at, std::string& reason) {
    if (c.name.empty()) {
        at = c.point;
        return true;
    }
    GameObject* o = host_.find(c.name);
    if (!o) {
        reason = "no active object named " + c.name;
        return false;
    }
    at = canvasPointOf(*o);
    return true;
}

// Runs one command. `isExpect` tells run() how to treat false: as a failed check to count, or as
// an action that could not be done. It is set only after the first switch, in which every action
// returns.
bool ScriptRunner::step(const ScriptCommand& c, std::string& reason, bool& isExpect) {
    using K = ScriptCommand::Kind;
    World& world = host_.world();
    isExpect = false;
    Vec2 at;
    switch (c.kind) {
        case K::Wait:
            host_.advance(c.seconds);
            return true;
        case K::Tap:
            if (!resolve(c, at, reason)) return false;
            host_.tap(at);
            return true;
        case K::Press:
            if (!resolve(c, at, reason)) return false;
            host_.press(at);
            return true;
        case K::Move: {
            if (!resolve(c, at, reason)) return false;
            if (!c.over) {
                host_.move(at);
                return true;
            }
            Vec2 from = host_.pointer().state().position;
            // `over 0` gives zero frames, so the minimum of one still delivers the move. With 0.5
            // s there are 30 moves, one frame each.
            int n = std::max(1, host_.framesFor(c.seconds));
            for (int i = 1; i <= n; ++i)
                host_.move(from + (at - from) * (static_cast<float>(i) / n));
            return true;
        }
        case K::Release:
            host_.release();
            return true;
        case K::Drag: {
            if (!resolve(c, at, reason)) return false;
            // With `by` the target is an offset from the start: a drag from 100,50 by 20,-10 ends
            // at 120,40.
            Vec2 to = c.by ? at + c.target : c.target;
            if (!c.targetName.empty()) {
                // A temporary command carrying just the name lets resolve() find the end as it
                // finds the start. Both ends are fixed before the pointer goes down.
                ScriptCommand target;
                target.name = c.targetName;
                if (!resolve(target, to, reason)) return false;
            }
            host_.drag(at, to, c.seconds);
            return true;
        }
        case K::Screenshot:
            // A runner built without a screenshot function fails here just as a failed write does,
            // and that ends the script.
            if (!screenshot_ || !screenshot_(world, c.file)) {
                reason = "cannot write screenshot " + c.file;
                return false;
            }
            out_.emit({{"event", "screenshot"}, {"line", c.line}, {"file", c.file}});
            return true;
        case K::Dump:
            dump();
            return true;
        default:
            break;
    }
    isExpect = true;
    switch (c.kind) {
        case K::ExpectScene:
            if (world.activeSceneIndex() == c.scene) return true;
            reason = "scene is " + std::to_string(world.activeSceneIndex()) + ", expected " +
                     std::to_string(c.scene);
            return false;
        case K::ExpectKey: {
            auto* store = world.service<KeyValueStore>();
            if (store)
                for (const auto& e : store->entries())
                    if (e.key == c.key) {
                        // Integers are compared as decimal text, so a stored 12 matches "12" but
                        // not "012".
                        std::string actual = e.isInt ? std::to_string(e.intValue) : e.text;
                        if (actual == c.value) return true;
                        reason = "key " + c.key + " is " +
                                 (e.isInt ? actual : json(actual).dump()) + ", expected " + c.value;
                        return false;
                    }
            reason = "key " + c.key + " is not saved";
            return false;
        }
        case K::ExpectText: {
            GameObject* o = host_.find(c.name);
            if (!o) {
                // The host finds active objects only; the wider search tells a wrong name from an
                // object that is switched off.
                reason = findAll(world, c.name).empty() ? "no object named " + c.name
                                                        : c.name + " is inactive";
                return false;
            }
            const Text* t = o->getComponent<Text>();
            // The object's own label wins; a child's is used only when it has none, so a button
            // can be named instead of its caption.
            if (!t) t = o->getComponentInChildren<Text>();
            if (!t) {
                reason = c.name + " has no text label";
                return false;
            }
            if (t->text == c.value) return true;
            reason = "text of " + c.name + " is " + json(t->text).dump() + ", expected " +
                     json(c.value).dump();
            return false;
        }
        case K::ExpectActive: {
            bool active = host_.find(c.name) != nullptr;
            // A name that matches nothing fails even when `false` is expected. Otherwise a
            // misspelt name would pass as inactive.
            if (!active && findAll(world, c.name).empty()) {
                reason = "no object named " + c.name;
                return false;
            }
            if (active == c.active) return true;
            reason = c.name + (active ? " is active" : " is inactive");
            return false;
        }
        case K::ExpectShown: {
            GameObject* o = host_.find(c.name);
            if (!o && findAll(world, c.name).empty()) {
                reason = "no object named " + c.name;
                return false;
            }
            const std::string why = o ? hiddenBecause(*o) : "it is inactive";
            // An empty reason means shown. For an object under a fade group at 0 the reason is
            // filled, so expecting `false` passes and expecting `true` reports it.
            if (why.empty() == c.active) return true;
            reason = c.name + (why.empty() ? " is shown" : " is not shown: " + why);
            return false;
        }
        default:
            return false;
    }
}

void ScriptRunner::dump() {
    World& world = host_.world();
    // Started as an object, and the list below as an array, so that empty ones come out as {} and
    // [] and not as null.
    json keys = json::object();
    if (auto* store = world.service<KeyValueStore>())
        for (const auto& e : store->entries())
            keys[e.key] = e.isInt ? json(e.intValue) : json(e.text);
    json objects = json::array();
    forEachObject(world, [&](GameObject& o) {
        // Returning here skips only this object; the walk still goes on to its children, so named
        // objects under an unnamed one are listed.
        if (o.name().empty() || !o.activeInHierarchy()) return;
        json j{{"path", o.path()}};
        if (auto* t = o.getComponent<Text>()) j["text"] = t->text;
        // Where a tap on it would land, in whole canvas units (off screen beyond +-562, +-1218).
        const Vec2 at = canvasPointOf(o);
        j["at"] = {std::lround(at.x), std::lround(at.y)};
        objects.push_back(std::move(j));
    });
    out_.emit({{"event", "dump"},
               {"scene", world.activeSceneIndex()},
               {"time", world.time()},
               {"keys", std::move(keys)},
               {"objects", std::move(objects)}});
}

// The exit status depends on `failed` alone, so an empty script succeeds.
int ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    int failed = 0;
    for (const ScriptCommand& c : commands) {
        std::string reason;
        bool isExpect = false;
        bool ok = step(c, reason, isExpect);
        if (isExpect) {
            json j{{"event", "expect"}, {"line", c.line}, {"command", c.source}, {"ok", ok}};
            if (!ok) j["reason"] = reason;
            out_.emit(j);
            failed += !ok;
        } else if (!ok) {
            // An action that cannot be done leaves the rest of the script meaningless.
            out_.emit(
                {{"event", "error"}, {"line", c.line}, {"command", c.source}, {"reason", reason}});
            ++failed;
            break;
        }
    }
    // Sent after an early stop as well, so a reader can rely on it as the last line of a run.
    out_.emit({{"event", "done"},
               {"ok", failed == 0},
               {"failed", failed},
               {"time", host_.world().time()},
               {"frames", host_.world().frameCount()}});
    return failed == 0 ? 0 : 1;
}

}  // namespace wyr
