#pragma once
// Pieces the frame benchmarks share: the services the app makes, one frame of the window's own
// loop in its three phases, and a summary of frame times.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "online/OnlineSettings.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/sdl/window.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/attribution.h"
#include "platform/services/event_log.h"
#include "platform/services/haptics.h"
#include "platform/services/local_analytics.h"
#include "platform/store/key_value_store.h"

namespace bench {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60;

inline double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// What app::GameServices::create(dataDir, withSound, {}) makes, and its install().
struct Services {
    std::unique_ptr<wyr::KeyValueStore> store;
    std::unique_ptr<wyr::audio::Mixer> mixer;
    std::unique_ptr<wyr::services::Haptics> haptics;
    std::unique_ptr<wyr::Settings> settings;
    std::unique_ptr<wyr::services::EventLog> events;
    std::unique_ptr<wyr::services::LocalGameAnalytics> analytics;
    std::unique_ptr<wyr::services::LocalAttribution> attribution;
    std::unique_ptr<wyr::services::HouseAdMediation> ads;

    explicit Services(const std::string& dataDir, bool withSound = true) {
        store = wyr::openSqliteStore(dataDir + "/progress.sqlite");
        mixer = withSound ? wyr::audio::Mixer::open() : wyr::audio::Mixer::openNull();
        haptics = std::make_unique<wyr::services::RecordingHaptics>();
        settings = std::make_unique<wyr::Settings>(online::loadSettings(dataDir));
        events = std::make_unique<wyr::services::EventLog>(dataDir + "/events.jsonl");
        analytics = std::make_unique<wyr::services::LocalGameAnalytics>(*events);
        if (online::attributionSettingProblems(*settings).empty())
            attribution = std::make_unique<wyr::services::LocalAttribution>(*events, dataDir);
        if (online::adSettingProblems(*settings).empty())
            ads = std::make_unique<wyr::services::HouseAdMediation>(
                *events, online::houseAdSettings(*settings, dataDir));
    }
    void install(wyr::World& world) {
        world.setService<wyr::KeyValueStore>(store.get());
        world.setService<wyr::audio::Mixer>(mixer.get());
        world.setService<wyr::services::Haptics>(haptics.get());
        world.system<wyr::AudioSystem>();
        world.setService<wyr::Settings>(settings.get());
        world.setService<wyr::services::GameAnalytics>(analytics.get());
        if (attribution) world.setService<wyr::services::Attribution>(attribution.get());
        if (ads) world.setService<wyr::services::AdMediation>(ads.get());
        world.system<wyr::services::ServicesSystem>();
    }
};

// One frame in the three phases the window's own loop runs.
struct FrameTime {
    double pump = 0, step = 0, draw = 0;  // events; world step; draw and present
    // Time the process's threads (the rasteriser's among them) were ready to run but had no core,
    // summed over the threads; only when the looper is asked to watch the scheduler.
    double waited = 0;
    double total() const { return pump + step + draw; }
};

// What the scheduler says of every thread of this process so far (Linux schedstat), in ms: time
// on a core, and time ready to run without one. Zero where the kernel does not keep it.
struct ThreadTimes {
    double run = 0, wait = 0;
};
inline ThreadTimes threadTimes() {
    ThreadTimes t;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double run = 0, wait = 0;
        if (in >> run >> wait) {
            t.run += run / 1e6;
            t.wait += wait / 1e6;
        }
    }
    return t;
}

// How busy the cores this process may run on were (from /proc/stat), so that the time other
// processes took on them can be told from the process's own.
struct CoreTimes {
    double busy = 0;  // ms of all processes on these cores
    int cores = 0;
};
inline CoreTimes coreTimes() {
    CoreTimes c;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return c;
    std::ifstream in("/proc/stat");
    const double msPerTick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    for (std::string line; std::getline(in, line);) {
        int cpu = -1;
        if (std::sscanf(line.c_str(), "cpu%d", &cpu) != 1 || cpu < 0 || cpu >= CPU_SETSIZE ||
            !CPU_ISSET(cpu, &set))
            continue;
        std::istringstream fields(line.substr(line.find(' ')));
        // user nice system idle iowait irq softirq steal: all but idle and iowait are busy
        double v[8] = {};
        for (double& x : v) fields >> x;
        c.busy += (v[0] + v[1] + v[2] + v[5] + v[6] + v[7]) * msPerTick;
        ++c.cores;
    }
    return c;
}

// CPU time of the whole process so far (threads that ended included), ms.
inline double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto msOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return msOf(u.ru_utime) + msOf(u.ru_stime);
}

struct Looper {
    wyr::GameWindow& window;
    bool closed = false;
    bool watchScheduler = false;  // fill FrameTime::waited (read outside the timed frame)
    // `input` queues pointer events after the window's own, as a finger's would arrive.
    FrameTime frame(wyr::World& world, const std::function<void()>& input = {}) {
        FrameTime t;
        const ThreadTimes before = watchScheduler ? threadTimes() : ThreadTimes{};
        auto t0 = Clock::now();
        if (!window.pumpEvents(world)) closed = true;
        if (input) input();
        auto t1 = Clock::now();
        world.step(kStep);
        auto t2 = Clock::now();
        window.drawAndPresent(world);
        auto t3 = Clock::now();
        t.pump = ms(t1 - t0);
        t.step = ms(t2 - t1);
        t.draw = ms(t3 - t2);
        if (watchScheduler) t.waited = threadTimes().wait - before.wait;
        return t;
    }
};

struct Summary {
    size_t frames = 0;
    double mean = 0, p50 = 0, p95 = 0, worst = 0;
    size_t worstAt = 0;
    FrameTime phaseMean, worstSplit;
};

inline Summary summarise(const std::vector<FrameTime>& f) {
    Summary s;
    s.frames = f.size();
    if (f.empty()) return s;
    std::vector<double> totals;
    for (size_t i = 0; i < f.size(); ++i) {
        totals.push_back(f[i].total());
        s.phaseMean.pump += f[i].pump;
        s.phaseMean.step += f[i].step;
        s.phaseMean.draw += f[i].draw;
        if (f[i].total() > s.worst) {
            s.worst = f[i].total();
            s.worstAt = i;
            s.worstSplit = f[i];
        }
    }
    const double n = static_cast<double>(f.size());
    s.phaseMean.pump /= n;
    s.phaseMean.step /= n;
    s.phaseMean.draw /= n;
    s.mean = s.phaseMean.total();
    std::sort(totals.begin(), totals.end());
    s.p50 = totals[totals.size() / 2];
    s.p95 = totals[std::min(totals.size() - 1, totals.size() * 95 / 100)];
    return s;
}

}  // namespace bench
