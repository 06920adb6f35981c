#pragma once
// Pieces the frame benchmarks share: the services the app makes, one frame of the window's own
// loop in its three phases, and a summary of frame times.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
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
    double total() const { return pump + step + draw; }
};

struct Looper {
    wyr::GameWindow& window;
    bool closed = false;
    // `input` queues pointer events after the window's own, as a finger's would arrive.
    FrameTime frame(wyr::World& world, const std::function<void()>& input = {}) {
        FrameTime t;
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
