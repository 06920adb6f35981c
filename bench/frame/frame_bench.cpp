// Frame time, start-up and memory of our renderer against LÖVE 11 and a minimal SDL program, all
// under one X virtual frame buffer (scripts/bench-frame). The busy screen: 200 moving images, 20
// labels whose text changes every frame, 20 sounds started every frame; vsync off.
//
//   bench_frame all --wyr BIN --minimal BIN --love DIR   the whole comparison, prints the table
//   bench_frame busy|empty FRAMES                        one of our measurements (JSON line)
//   bench_frame prepare DIR                              the LÖVE peer's layout and PNGs
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/svg_export.h"
#include "platform/sdl/window.h"
#include "platform/ui/ui.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kWindowW = 450, kWindowH = 975;
constexpr int kImages = 200, kLabels = 20, kSounds = 20;
constexpr float kLabelSize = 40;  // canvas units: 16 px in the 450 x 975 window

struct SpriteKind {
    const char* name;
    float w, h;  // canvas units
};
// The order is part of the layout: Item::kind indexes this table, and prepareLove writes one S
// record per entry in the same order. A name serves both as the sprite name in measure() and as
// the art/NAME.svg that is exported for LÖVE.
constexpr SpriteKind kKinds[] = {{"coin", 96, 96},           {"dot", 60, 60},
                                 {"ball", 70, 70},           {"icon_star", 120, 120},
                                 {"button_round", 140, 140}, {"level_badge", 150, 150},
                                 {"icon_lock", 120, 120},    {"hare_left", 210, 260},
                                 {"option_left", 240, 150},  {"button_pill_sun", 280, 75}};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

struct Item {
    int kind;
    float x, y, angle, speed, phase;  // canvas units, degrees, degrees per second
    wyr::Color tint;
};

// The same screen for both sides: a fixed pseudo-random layout.
std::vector<Item> layout() {
    // The seed is fixed because measure() and prepareLove() run in different processes and must
    // still get the same items.
    uint32_t s = 12345;
    auto next = [&] {
        // The unsigned product wraps modulo 2^32 by design. The top 24 bits are kept because a
        // float holds them exactly, so the result lies in [0, 1) and does not round up to 1.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Item> items;
    for (int i = 0; i < kImages; ++i) {
        Item it;
        // With 200 images and 10 kinds, each kind appears 20 times.
        it.kind = i % kKindCount;
        // Each item takes eight numbers from the one sequence, so adding, removing or reordering a
        // next() call changes this item and those after it, and results stop being comparable with
        // earlier ones.
        it.x = -480 + 960 * next();
        it.y = -1100 + 2200 * next();
        it.angle = 360 * next();
        it.speed = -90 + 180 * next();
        it.phase = 6.28f * next();
        it.tint = {0.7f + 0.3f * next(), 0.7f + 0.3f * next(), 0.7f + 0.3f * next(), 1};
        items.push_back(it);
    }
    return items;
}
// Two columns 520 units apart and ten rows going down by 220: label 0 is at (-500, 1100), label 1
// at (20, 1100), label 19 at (20, -880).
wyr::Vec2 labelAt(int i) {
    return {-500.f + (i % 2) * 520.f, 1100.f - (i / 2) * 220.f};
}
// A sideways sway of 30 canvas units, with t in seconds. prepareLove() hands the same amplitude,
// in pixels, and the phase to the LÖVE side, so a change here has to be made there too.
float swayX(const Item& it, double t) {
    return it.x + 30 * static_cast<float>(std::sin(t * 2 + it.phase));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// ---- one measurement in this process: our renderer in a real window ----
int measure(bool busy, int frames) {
    wyr::WindowOptions wo;
    // With vsync on, presenting would wait for the display, and the times would show its refresh
    // rate instead of the cost of a frame.
    wo.vsync = false;
    wo.title = "bench";
    std::string why;
    auto window = wyr::GameWindow::open(wo, why);
    if (!window) {
        std::fprintf(stderr, "bench_frame: no window: %s\n", why.c_str());
        return 2;
    }
    wyr::World world;
    wyr::GameObject& canvas = wyr::createCanvas(world, "Canvas", 0);
    std::vector<Item> items = layout();
    // Runs parallel to items: objects[i] is the image built from items[i], and the frame loop
    // relies on that pairing.
    std::vector<wyr::GameObject*> objects;
    std::vector<wyr::Text*> labels;
    // The mixer and the clip stay null in the empty mode; only code under `busy` may use them.
    std::unique_ptr<wyr::audio::Mixer> mixer;
    wyr::audio::ClipPtr clip;
    if (busy) {
        wyr::GameObject& bg = world.createObject("bg", &canvas);
        bg.size = {wyr::kCanvasWidth, wyr::kCanvasHeight};
        // The same colour the minimal SDL program clears its window to (123, 92, 250).
        bg.addComponent<wyr::Image>().color = wyr::Color::hex(0x7B5CFA);
        for (const Item& it : items) {
            wyr::GameObject& o = world.createObject("img", &canvas);
            o.size = {kKinds[it.kind].w, kKinds[it.kind].h};
            auto& img = o.addComponent<wyr::Image>();
            img.sprite = kKinds[it.kind].name;
            img.color = it.tint;
            objects.push_back(&o);
        }
        for (int i = 0; i < kLabels; ++i) {
            wyr::GameObject& o = world.createObject("label", &canvas);
            o.size = {500, 60};
            // The pivot is the top left corner, so labelAt() names the point where the text
            // starts, the same point prepareLove() writes for LÖVE.
            o.pivot = {0, 1};
            o.setAnchoredPosition(labelAt(i));
            auto& t = o.addComponent<wyr::Text>();
            t.fontSize = kLabelSize;
            t.alignment = wyr::TextAlign::Left;
            t.verticalAlignment = wyr::TextVAlign::Top;
            t.color = wyr::Color::hex(0xFFFFFF);
            labels.push_back(&t);
        }
        mixer = wyr::audio::Mixer::open();
        clip = mixer->loadClip(wyr::assetPath("audio/Choice.wav"));
    }
    std::vector<double> times;
    // Warm-up frames do the full work of the mode but are not recorded, which keeps one-time costs
    // of the first frames out of the mean.
    const int warmup = 60;
    for (int f = 0; f < warmup + frames; ++f) {
        auto t0 = Clock::now();
        // A closed window ends the run early. The results then cover the frames recorded so far,
        // and "frames" in the output tells how many.
        if (!window->pumpEvents(world)) break;
        if (busy) {
            // Time comes from the frame number, not the clock, so frame f shows the same picture
            // however long the frames before it took.
            double t = f / 60.0;
            for (size_t i = 0; i < items.size(); ++i) {
                objects[i]->setAnchoredPosition({swayX(items[i], t), items[i].y});
                objects[i]->localEulerAngles.z =
                    items[i].angle + items[i].speed * static_cast<float>(t);
            }
            // Each label gets a new string every frame, so its text has to be laid out again:
            // label 3 reads "Score 703" at frame 100 and "Score 710" at frame 101.
            for (int i = 0; i < kLabels; ++i)
                labels[static_cast<size_t>(i)]->text = "Score " + std::to_string(f * 7 + i);
            for (int k = 0; k < kSounds; ++k)
                mixer->play(clip, wyr::audio::Group::SFX, 0.2f, 1.f, false);
        }
        world.step(1.0 / 60);
        window->drawAndPresent(world);
        if (f >= warmup)
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    double mean = 0;
    for (double t : times) mean += t;
    // The divisor is at least 1, so a window closed during warm-up gives a mean of 0 rather than a
    // division by zero.
    mean /= std::max<size_t>(1, times.size());
    // The driver reads "mean_ms", "renderer" and "batches" by these names; renaming one makes it
    // fall back to its default there. The batch count is that of the last frame drawn.
    json j{{"mean_ms", mean},
           {"p50_ms", percentile(times, 0.5)},
           {"p95_ms", percentile(times, 0.95)},
           {"frames", times.size()},
           {"renderer", window->rendererName()},
           {"batches", window->lastBatches()}};
    // dump() without an indent keeps the object on one line, as lastJson() needs.
    std::printf("%s\n", j.dump().c_str());
    return 0;
}

// ---- the driver ----
struct Run {
    std::string out;
    // Stays -1 when the program ended without printing a whole line; the driver leaves such runs
    // out of the median.
    double firstLineMs = -1;  // exec to the first line on standard output
    long maxRssKb = 0;
    int status = -1;
};

// Runs a program to its end and collects its standard output, time to first line, peak memory and
// exit status. argv[0] is looked up on the PATH, and env holds NAME=value strings added to the
// inherited environment.
Run spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    // Taken before the fork, so the figure includes creating the process and loading the program.
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        close(pipeFd[1]);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        // putenv keeps the pointer instead of copying. That works here because the strings outlive
        // the exec, and the change is made in the child alone.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when the exec failed. _exit leaves out the stdio flush, which would
        // otherwise print the driver's own buffered table text a second time from the child.
        _exit(127);
    }
    // The parent has to drop its write end, or the read loop below would never see the end of the
    // output.
    close(pipeFd[1]);
    Run r;
    char buf[4096];
    ssize_t n;
    // Reads on after the first line until the pipe closes, so a program that prints a lot does not
    // block on a full pipe.
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) {
        if (r.firstLineMs < 0 && std::memchr(buf, '\n', static_cast<size_t>(n)))
            r.firstLineMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        r.out.append(buf, static_cast<size_t>(n));
    }
    close(pipeFd[0]);
    int status = 0;
    rusage ru{};
    // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would give the largest
    // peak among all children waited for so far. Linux counts ru_maxrss in kilobytes.
    wait4(pid, &status, 0, &ru);
    // 127 means the program could not be started, -1 that a signal ended it.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxRssKb = ru.ru_maxrss;
    return r;
}

// Takes the last line, so messages printed before the result do no harm: in "log\n{}\n" the end is
// 5 and the newline before it 3, which leaves "{}". Output with no text gives an empty object, and
// the callers' defaults apply.
json lastJson(const std::string& out) {
    size_t end = out.find_last_not_of("\n");
    if (end == std::string::npos) return json::object();
    size_t start = out.rfind('\n', end);
    return json::parse(out.substr(start == std::string::npos ? 0 : start + 1,
                                  end + 1 - (start == std::string::npos ? 0 : start + 1)),
                       nullptr, false);
}

// PNGs and a layout file so LÖVE draws the same screen in window pixels.
std::string prepareLove(const fs::path& dir) {
    fs::create_directories(dir);
    wyr::Letterbox lb = wyr::Letterbox::fit(kWindowW, kWindowH);
    std::ofstream out(dir / "layout.txt");
    for (int k = 0; k < kKindCount; ++k) {
        fs::path png = dir / (std::string(kKinds[k].name) + ".png");
        // A PNG needs a whole number of pixels, while the S record keeps the exact size: at a
        // scale of 0.4 the coin's 96 units become a 38 pixel image drawn at 38.4.
        int w = static_cast<int>(std::lround(kKinds[k].w * lb.scaleX));
        wyr::exportSvgAsPng(wyr::assetPath(std::string("art/") + kKinds[k].name + ".svg"), w, png);
        out << "S " << png.string() << ' ' << kKinds[k].w * lb.scaleX << ' '
            << kKinds[k].h * lb.scaleY << '\n';
    }
    for (const Item& it : layout()) {
        wyr::Vec2 p = lb.toPixels({it.x, it.y});
        // Our angles turn counter-clockwise with y up; LÖVE's turn clockwise with y down.
        out << "I " << it.kind + 1 << ' ' << p.x << ' ' << p.y << ' ' << -it.angle << ' '
            << -it.speed << ' ' << it.phase << ' ' << 30 * lb.scaleX << ' ' << it.tint.r << ' '
            << it.tint.g << ' ' << it.tint.b << '\n';
    }
    for (int i = 0; i < kLabels; ++i) {
        wyr::Vec2 p = lb.toPixels(labelAt(i));
        out << "L " << p.x << ' ' << p.y << '\n';
    }
    out << "F "
        << "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf " << std::lround(kLabelSize * lb.scaleY)
        << '\n';
    out << "A " << wyr::assetPath("audio/Choice.wav") << '\n';
    return (dir / "layout.txt").string();
}

double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

// Returns 0 when every target is met, 1 when one is missed and 2 when an option is missing.
int driver(const std::map<std::string, std::string>& opt, const std::string& self) {
    for (const char* k : {"--wyr", "--minimal", "--love"})
        if (!opt.count(k)) {
            std::fprintf(stderr, "bench_frame all needs --wyr BIN --minimal BIN --love DIR\n");
            return 2;
        }
    const int frames = opt.count("--frames") ? std::stoi(opt.at("--frames")) : 600;
    fs::path tmp = fs::temp_directory_path() / ("wyr_bench_frame_" + std::to_string(getpid()));
    std::string layoutFile = prepareLove(tmp / "love");
    // Both programs get both settings: the first silences SDL audio, the second OpenAL Soft, which
    // LÖVE plays through.
    std::vector<std::string> noSound{"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"};
    std::string nframes = std::to_string(frames);

    struct Frame {
        double ms = 0;
        std::string renderer;
        int batches = 0;
    };
    // Starts this same binary again in a measuring mode, so each figure comes from a fresh process
    // and the driver's memory and threads stay out of it.
    auto ours = [&](const char* mode, bool twoCores) {
        std::vector<std::string> argv{self, mode, nframes};
        // taskset sets the cores and then execs the rest of the line in its own process, so the
        // program inherits the limit.
        if (twoCores) argv.insert(argv.begin(), {"taskset", "-c", "0,1"});
        json j = lastJson(spawn(argv, noSound).out);
        return Frame{j.value("mean_ms", -1.0), j.value("renderer", "?"), j.value("batches", 0)};
    };
    auto love = [&](const char* mode, bool twoCores) {
        std::vector<std::string> argv{"love", opt.at("--love"), mode, layoutFile, nframes};
        if (twoCores) argv.insert(argv.begin(), {"taskset", "-c", "0,1"});
        json j = lastJson(spawn(argv, noSound).out);
        // LÖVE's draw calls go into the field that holds our geometry batches; the two are printed
        // side by side but not compared.
        return Frame{j.value("mean_ms", -1.0), j.value("renderer", "?"), j.value("draws", 0)};
    };
    std::printf(
        "busy screen: %d images, %d labels changing every frame, %d sounds started every frame; "
        "%d frames after 60 warm-up, vsync off, %dx%d window\n",
        kImages, kLabels, kSounds, frames, kWindowW, kWindowH);
    Frame busyOurs = ours("busy", false), busyLove = love("busy", false);
    Frame busyOurs2 = ours("busy", true), busyLove2 = love("busy", true);
    Frame emptyOurs = ours("empty", false), emptyLove = love("empty", false);

    // The three programs take turns, run after run, each after a pause: on a shared machine the
    // load moves within seconds (seven runs of one program after seven of another compared two
    // moments), and a program started the moment another has quit waits on the X server still
    // clearing the last one's window (the minimal program started 10-25 ms slower right after
    // the game than after a pause). The game's first run is a first launch, as a new player's.
    std::string data = (tmp / "data").string();
    struct Startup {
        std::vector<std::string> argv;
        std::vector<double> ms, rss;
    } up[3] = {{{opt.at("--wyr"), "--frames", "1", "--no-vsync", "--data-dir", data}, {}, {}},
               {{"love", opt.at("--love"), "startup"}, {}, {}},
               {{opt.at("--minimal")}, {}, {}}};
    // An odd count gives the median a true middle run. The table row below says "med. 11" in its
    // text and has to change with it.
    constexpr int kStartupRuns = 11;
    for (int i = 0; i < kStartupRuns; ++i)
        for (Startup& u : up) {
            Run r = spawn(u.argv, noSound);
            if (r.firstLineMs >= 0) u.ms.push_back(r.firstLineMs);
            u.rss.push_back(static_cast<double>(r.maxRssKb) / 1024.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    const double upOurs = median(up[0].ms), memOurs = median(up[0].rss);
    const double upLove = median(up[1].ms), memLove = median(up[1].rss);
    const double upMin = median(up[2].ms), memMin = median(up[2].rss);
    // Peak memory of the busy screen after all its frames, for both sides.
    Run busyMemOurs = spawn({self, "busy", "120"}, noSound);
    // Both sides are asked for 120 frames; ours adds the 60 warm-up frames of measure(), hence the
    // 180 in the table.
    Run busyMemLove = spawn({"love", opt.at("--love"), "busy", layoutFile, "120"}, noSound);

    bool pass = true;
    // Besides giving the word to print, this records the result: one missed target keeps pass
    // false to the end. Rows without a target must not call it.
    auto verdict = [&pass](bool ok) {
        pass = pass && ok;
        return ok ? "met" : "NOT MET";
    };
    auto row = [](const char* what, double a, double b, const char* target) {
        std::printf("%-34s %9.2f %9.2f %8.2f   %s\n", what, a, b, b > 0 ? a / b : 0.0, target);
    };
    // A baseline of zero or less means there was no usable measurement; 99 then misses the target,
    // where row() merely prints 0.00.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 99.0; };
    std::printf("\n%-34s %9s %9s %8s   %s\n", "frame time (ms, mean)", "ours", "LÖVE", "ratio",
                "target");
    std::string allCores =
        "busy screen, all " + std::to_string(std::thread::hardware_concurrency()) + " cores";
    row(allCores.c_str(), busyOurs.ms, busyLove.ms,
        (std::string("ratio <= 1: ") + verdict(ratio(busyOurs.ms, busyLove.ms) <= 1)).c_str());
    row("busy screen, 2 cores (taskset 0,1)", busyOurs2.ms, busyLove2.ms,
        (std::string("ratio <= 1: ") + verdict(ratio(busyOurs2.ms, busyLove2.ms) <= 1)).c_str());
    row("empty present loop", emptyOurs.ms, emptyLove.ms, "");
    std::printf(
        "renderers: ours %s (%d geometry batches a busy frame), LÖVE %s (%d draw calls a busy "
        "frame)\n",
        busyOurs.renderer.c_str(), busyOurs.batches, busyLove.renderer.c_str(), busyLove.batches);

    std::printf("\n%-34s %9s %9s %9s %8s   %s\n", "start-up and memory", "ours", "LÖVE", "min. SDL",
                "ours/min", "target");
    std::printf("%-34s %9.1f %9.1f %9.1f %8.2f   ours/min <= 1.2: %s\n",
                "exec to first frame (ms, med. 11)", upOurs, upLove, upMin,
                upMin > 0 ? upOurs / upMin : 0.0, verdict(ratio(upOurs, upMin) <= 1.2));
    std::printf("%-34s %9.1f %9.1f %9.1f %+8.1f   ours - min <= +20 MB: %s\n",
                "peak RSS at first frame (MB)", memOurs, memLove, memMin, memOurs - memMin,
                verdict(memOurs - memMin <= 20));
    std::printf("%-34s %9.1f %9.1f %9s %+8.1f   (busy screen, 180 frames)\n",
                "peak RSS, busy screen (MB)", static_cast<double>(busyMemOurs.maxRssKb) / 1024,
                static_cast<double>(busyMemLove.maxRssKb) / 1024, "",
                static_cast<double>(busyMemOurs.maxRssKb) / 1024 - memMin);
    std::printf(
        "ours start-up runs the real game: content check, saved progress, scene 0 (the sound "
        "device, SDL's dummy driver here, opens after the first frame).\n");
    // Has to wait until the last spawn, since the runs above read the layout and the images and
    // use the data directory in here.
    fs::remove_all(tmp);
    return pass ? 0 : 1;
}

}  // namespace

int sceneMoment(int argc, char** argv);  // scene_moment.cpp
int sceneTour(int argc, char** argv);    // scene_tour.cpp
int mapLength(int argc, char** argv);    // scene_tour.cpp
int soak(int argc, char** argv);         // soak.cpp

int main(int argc, char** argv) {
    // Only the modes tested below are told apart; any other word, and "prepare" without a
    // directory, ends up in the driver.
    std::string mode = argc > 1 ? argv[1] : "all";
    if (mode == "scene1") return sceneMoment(argc, argv);
    if (mode == "scenes") return sceneTour(argc, argv);
    if (mode == "maplength") return mapLength(argc, argv);
    if (mode == "soak") return soak(argc, argv);
    if (mode == "busy" || mode == "empty") {
        wyr::log::setStderr(false);
        return measure(mode == "busy", argc > 2 ? std::atoi(argv[2]) : 600);
    }
    if (mode == "prepare" && argc > 2) {  // the LÖVE peer's files, to run it by hand
        std::printf("%s\n", prepareLove(argv[2]).c_str());
        return 0;
    }
    std::map<std::string, std::string> opt;
    // Options are name and value pairs from the third argument on. A last name without a value is
    // dropped, and a repeated name keeps its later value.
    for (int i = 2; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
    char self[4096];
    // The link gives the full path of this binary, so the driver can start it again whatever the
    // PATH or working directory. readlink adds no terminator, so one byte is kept free for it, and
    // a failure leaves an empty string.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    return driver(opt, self);
}
