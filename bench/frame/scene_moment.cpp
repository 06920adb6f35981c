// The busiest moment of scene 1, drawn by our renderer in a real window: the answer just taken,
// the two shares counting from 50 %, twenty coins flying to the counter with twenty coin sounds,
// and the vignette flicker. Measured against the same scene at rest and the empty present loop, in
// the same window and process, so all see the same display server and the same cores.
//
//   bench_frame scene1 [FRAMES [RUNS]]   FRAMES of the empty loop (600), RUNS of the moment (3)
//
// The scene is the game's own (scenes::sceneList(), the shipped content), with the services the
// app makes (app::GameServices lives in the app, so they are made the same way here) in a
// throw-away data directory, and the window prepares art ahead as the app's does. The player
// drags the slider handle to the left end and lets go; the statistics store is in fake mode with
// a left share of 90, which pays 90 coins: 20 flying coins.
// Steps are 1/60 s whatever a frame costs, so every run shows the same frames; vsync is off.
// Run 1 is the player's first slider answer (the statistics display, the next button and their
// labels are drawn for the first time); later runs reload the scene over reset progress. Level
// 1 opens with a drag-and-drop question, so the runs start on its second question.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MoneyUI.h"
#include "core/SFXManager.h"
#include "frame_common.h"
#include "online/OnlineSettings.h"
#include "online/VeskoManager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/engine/log.h"
#include "platform/remote_db/remote_db.h"
#include "platform/sdl/window.h"
#include "platform/services/ad_mediation.h"
#include "platform/services/attribution.h"
#include "platform/services/event_log.h"
#include "platform/services/haptics.h"
#include "platform/services/local_analytics.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "questions/QuestionManager.h"
#include "questions/StatisticSlider.h"
#include "scenes/SceneList.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::FrameTime;
using bench::kStep;
using bench::Looper;
using bench::Services;
using bench::summarise;
using bench::Summary;

constexpr int kLeftShare = 90;            // 76..100 pays the most coin images
constexpr int kSliderQuestion = 2;        // level 1's first slider question (1 is drag and drop)
constexpr int kExpectedCoins = 20;        // MoneyUI::CoinImagesFor(90), the scene's maxCoins
constexpr double kMeanRatioTarget = 1.5;  // moment mean / the same scene at rest
constexpr double kWorstFrameTargetMs = 8;
constexpr double kMomentCapSeconds = 6;  // a moment that does not end is reported, not waited on

// What a run of the moment showed, beside its frames.
struct Moment {
    std::vector<FrameTime> frames;   // the answer's frame to the frame the last coin landed
    std::vector<FrameTime> resting;  // the question on screen before the drag, nothing moving
    int batchesPeak = 0;             // the renderer's geometry submissions in one frame
    size_t awardFrame = 0;           // the frame the coins and their sounds started
    int coinsPeak = 0, coinSoundsPeak = 0, voicesPeak = 0;
    std::string leftShare, rightShare, balance;
    bool ended = false;  // the last coin landed within the cap
    std::string problem;
};

int activeChildren(const wyr::GameObject& o, const char* name = nullptr) {
    int n = 0;
    for (int i = 0; i < o.childCount(); ++i) {
        const wyr::GameObject* c = o.child(i);
        if (c->activeSelf() && !c->isDestroyed() && (!name || c->name() == name)) ++n;
    }
    return n;
}

// Scene 1 just built (or rebuilt): the store to fake mode and its left share.
bool presetShares(wyr::World& world, std::string& problem) {
    auto* store = world.findObjectOfType<VeskoManager>();
    auto* qm = world.findObjectOfType<QuestionManager>();
    StatisticSlider* display =
        qm && qm->fakeStatistic ? qm->fakeStatistic->getComponent<StatisticSlider>() : nullptr;
    if (!store || !display) {
        problem = "scene 1 has no statistics store or display";
        return false;
    }
    store->statisticSource = StatisticType::fake;
    display->leftPercentage = kLeftShare;
    return true;
}

// From the question on screen: the player drags the handle to the left end and lets go; then
// every frame from the answer until the last coin lands.
Moment playMoment(Looper& loop, wyr::World& world, wyr::audio::Mixer& mixer) {
    Moment m;
    for (int i = 0; i < 90 && !loop.closed; ++i) {  // the question is read
        FrameTime t = loop.frame(world);
        if (i >= 30) m.resting.push_back(t);
    }
    auto* qm = world.findObjectOfType<QuestionManager>();
    wyr::GameObject* handle = world.findObject("WYRSlider/Handle");
    auto* money = world.findObjectOfType<MoneyUI>();
    auto* sfx = world.findObjectOfType<SFXManager>();
    if (!qm || !handle || !money || !sfx) {
        m.problem = "scene 1 is missing its controller, slider handle, coins or sound manager";
        return m;
    }
    wyr::ObjectHandle stats = qm->fakeStatistic;
    wyr::PointerRouter& pointer = world.system<wyr::PointerRouter>();
    const wyr::Vec2 from = wyr::canvasPointOf(*handle);
    const wyr::Vec2 to{-480, from.y};  // past the left end of the track
    loop.frame(world, [&] { pointer.press(from); });
    constexpr int kDragFrames = 18;  // 0.3 s
    for (int i = 1; i <= kDragFrames; ++i)
        loop.frame(world, [&] {
            pointer.move(from + (to - from) * (static_cast<float>(i) / kDragFrames));
        });
    loop.frame(world, [&] { pointer.release(to); });

    // The snap and the settle (0.8 s) come before the answer; a cap guards against none coming.
    for (int i = 0; i < 180 && !loop.closed && !stats->activeInHierarchy(); ++i) {
        FrameTime t = loop.frame(world);
        if (stats->activeInHierarchy()) m.frames.push_back(t);  // this frame took the answer
    }
    if (m.frames.empty()) {
        m.problem = "the answer was not taken after the release";
        return m;
    }
    auto* left = world.findObject("LeftPercentageText")->getComponent<wyr::Text>();
    auto* right = world.findObject("RightPercentageText")->getComponent<wyr::Text>();
    const std::string leftDone = std::to_string(kLeftShare) + "%";
    const int capFrames = static_cast<int>(kMomentCapSeconds / kStep);
    bool launched = false;
    while (!loop.closed && static_cast<int>(m.frames.size()) < capFrames) {
        FrameTime t = loop.frame(world);
        m.frames.push_back(t);
        int flying = activeChildren(money->gameObject());
        int sounds = activeChildren(sfx->gameObject(), "Money_FillUp_01");
        if (flying > 0 && !launched) {
            launched = true;
            m.awardFrame = m.frames.size() - 1;
        }
        m.coinsPeak = std::max(m.coinsPeak, flying);
        m.coinSoundsPeak = std::max(m.coinSoundsPeak, sounds);
        m.voicesPeak = std::max(m.voicesPeak, mixer.playingCount());
        m.batchesPeak = std::max(m.batchesPeak, loop.window.lastBatches());
        if (launched && flying == 0 && left->text == leftDone) {
            m.ended = true;
            break;
        }
    }
    m.leftShare = left->text;
    m.rightShare = right->text;
    m.balance = money->coinUIText->text;
    return m;
}

std::string split(const FrameTime& t) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "events %.2f + step %.2f + draw/present %.2f; threads waited %.2f for a core",
                  t.pump, t.step, t.draw, t.waited);
    return buf;
}

void row(const char* what, const Summary& s) {
    std::printf("%-24s %6zu %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", what, s.frames, s.mean,
                s.p50, s.p95, s.worst, s.phaseMean.pump, s.phaseMean.step, s.phaseMean.draw);
}

// The log goes to a sink: the sound line is reported, errors make the run suspect.
struct LogWatch {
    std::mutex mutex;
    std::string audio;
    std::vector<std::string> errors;
    int id;
    LogWatch() {
        id = wyr::log::addSink([this](const wyr::LogLine& l) {
            std::lock_guard lock(mutex);
            if (l.text.rfind("audio:", 0) == 0 && audio.empty()) audio = l.text;
            if (l.level == wyr::LogLevel::Error) errors.push_back(l.text);
        });
    }
    ~LogWatch() { wyr::log::removeSink(id); }
};

}  // namespace

int sceneMoment(int argc, char** argv) {
    const int emptyFrames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    wyr::log::setStderr(false);
    LogWatch watch;
    // No sound device under Xvfb: SDL's dummy driver still runs the mixer on its audio thread.
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const fs::path dataDir =
        fs::temp_directory_path() / ("wyr_bench_scene1_" + std::to_string(getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            wyr::remote_db::shutdown();
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dataDir};
    wyr::remote_db::Settings stats;
    stats.stats = "sqlite:" + (dataDir / "stats.sqlite").string();
    if (auto problem = wyr::remote_db::configure(stats)) {
        std::fprintf(stderr, "bench_frame scene1: statistics store: %s\n", problem->c_str());
        return 2;
    }

    wyr::WindowOptions wo;
    wo.vsync = false;
    wo.title = "bench scene 1";
    std::string why;
    auto window = wyr::GameWindow::open(wo, why);
    if (!window) {
        std::fprintf(stderr, "bench_frame scene1: no window: %s\n", why.c_str());
        return 2;
    }
    Looper loop{*window};
    loop.watchScheduler = true;

    // The empty present loop: a world with one empty canvas, in this window.
    std::vector<FrameTime> empty;
    {
        wyr::World bare;
        wyr::createCanvas(bare, "Canvas", 0);
        for (int f = 0; f < 60 + emptyFrames && !loop.closed; ++f) {
            FrameTime t = loop.frame(bare);
            if (f >= 60) empty.push_back(t);
        }
    }

    Services services(dataDir.string());
    wyr::World world;
    world.random().seed(1);
    world.system<wyr::PointerRouter>();
    services.install(world);
    world.setScenes(scenes::sceneList());
    services.store->setInt("level", 1);  // saved progress is read only when both keys are there
    services.store->setInt("question", kSliderQuestion);
    world.loadSceneNow(1);
    // As the app starts: the first scene's art rasterised ahead of its first frame (its full-screen
    // layer with the vignette steps it holds among it), and the art of the scenes it leads to
    // rasterised while it shows. Without this the scene drew its background as a stretched image
    // and the vignette over the whole screen, which no player sees.
    window->adopt(wyr::PreparedArt::prepare(world, wo.width, wo.height));
    window->prepareAhead(scenes::reachableFrom);
    std::string problem;
    std::vector<Moment> moments;
    const bench::CoreTimes coresBefore = bench::coreTimes();
    const double cpuBefore = bench::processCpu();
    const auto wallBefore = Clock::now();
    for (int r = 0; r < runs && problem.empty() && !loop.closed; ++r) {
        if (r > 0) {  // back to the first slider question of a fresh player, balance 0
            services.store->setInt("level", 1);
            services.store->setInt("question", kSliderQuestion);
            services.store->setInt("money", 0);
            world.loadScene(1);
            loop.frame(world);
        }
        if (!presetShares(world, problem)) break;
        Moment m = playMoment(loop, world, *services.mixer);
        problem = m.problem;
        if (problem.empty()) moments.push_back(std::move(m));
    }
    const bench::CoreTimes coresAfter = bench::coreTimes();
    const double cpuAfter = bench::processCpu();
    const double wall = bench::ms(Clock::now() - wallBefore);
    if (loop.closed) problem = "the window was closed";
    if (!problem.empty() || moments.empty()) {
        std::fprintf(stderr, "bench_frame scene1: %s\n", problem.c_str());
        for (const std::string& e : watch.errors) std::fprintf(stderr, "  error: %s\n", e.c_str());
        return 2;
    }

    Summary e = summarise(empty);
    std::vector<FrameTime> all;
    for (const Moment& m : moments) all.insert(all.end(), m.frames.begin(), m.frames.end());
    Summary a = summarise(all);
    std::vector<FrameTime> resting;
    for (const Moment& m : moments)
        resting.insert(resting.end(), m.resting.begin(), m.resting.end());
    const Summary rest = summarise(resting);

    std::printf(
        "scene 1, busiest moment: answer (left, share %d %%), shares counting from 50 %%, %d coins "
        "flying, %d coin sounds, vignette flicker\n",
        kLeftShare, kExpectedCoins, kExpectedCoins);
    std::printf("renderer %s, window %dx%d, vsync off, steps of 1/60 s; %s\n",
                window->rendererName().c_str(), wo.width, wo.height,
                watch.audio.empty() ? "audio: ?" : watch.audio.c_str());
    std::printf("\n%-24s %6s %8s %8s %8s %8s %8s %8s %8s\n", "frame time (ms)", "frames", "mean",
                "p50", "p95", "worst", "events", "step", "draw+pr");
    row("empty present loop", e);
    row("scene 1 at rest", rest);
    for (size_t r = 0; r < moments.size(); ++r) {
        std::string name = "moment, run " + std::to_string(r + 1) + (r == 0 ? " (first)" : "");
        row(name.c_str(), summarise(moments[r].frames));
    }
    row("moment, all runs", a);

    // Where the worst frame of each run fell, and what the award frame cost.
    for (size_t r = 0; r < moments.size(); ++r) {
        const Moment& m = moments[r];
        Summary s = summarise(m.frames);
        std::printf(
            "run %zu: worst frame %.2f ms at %.2f s after the answer (%s); award frame at "
            "%.2f s: %.2f ms (%s)\n",
            r + 1, s.worst, static_cast<double>(s.worstAt) * kStep, split(s.worstSplit).c_str(),
            static_cast<double>(m.awardFrame) * kStep, m.frames[m.awardFrame].total(),
            split(m.frames[m.awardFrame]).c_str());
    }

    bool checked = true;
    for (size_t r = 0; r < moments.size(); ++r) {
        const Moment& m = moments[r];
        bool ok = m.ended && m.coinsPeak == kExpectedCoins && m.coinSoundsPeak == kExpectedCoins &&
                  m.leftShare == std::to_string(kLeftShare) + "%";
        checked = checked && ok;
        std::printf(
            "run %zu: %s %d coins flew, %d coin sounds (\"Money_FillUp_01\") at once, %d "
            "voices at most, %d batches at most, shares ended %s / %s, counter at %s when the "
            "last coin landed (%.2f s)\n",
            r + 1, ok ? "as meant:" : "NOT THE MOMENT:", m.coinsPeak, m.coinSoundsPeak,
            m.voicesPeak, m.batchesPeak, m.leftShare.c_str(), m.rightShare.c_str(),
            m.balance.c_str(), static_cast<double>(m.frames.size()) * kStep);
    }
    // A frame over the target while the process's threads waited for a core lost time to that
    // wait: two of its own threads on one core, the display server, or another process on a
    // shared machine (the line below tells the last from the others).
    int over = 0, overWaiting = 0, unwaited = 0;
    double worstUnwaited = 0;
    for (const FrameTime& t : all) {
        const bool waited = t.waited >= 1.0;
        if (t.total() > kWorstFrameTargetMs) {
            ++over;
            if (waited) ++overWaiting;
        }
        if (!waited) {
            ++unwaited;
            worstUnwaited = std::max(worstUnwaited, t.total());
        }
    }
    char unwaitedWorst[32] = "none such";
    if (unwaited > 0) std::snprintf(unwaitedWorst, sizeof unwaitedWorst, "%.2f ms", worstUnwaited);
    std::printf(
        "frames over %.0f ms: %d of %zu, %d of them while the process's threads waited 1 ms or "
        "more for a core; worst frame without such a wait: %s\n",
        kWorstFrameTargetMs, over, all.size(), overWaiting, unwaitedWorst);
    if (coresAfter.cores > 0 && wall > 0) {
        const double others =
            std::max(0.0, (coresAfter.busy - coresBefore.busy) - (cpuAfter - cpuBefore));
        std::printf(
            "the %d cores this ran on, over the runs (%.1f s): this process %.0f %%, everything "
            "else (the display server among it) %.0f %% of them\n",
            coresAfter.cores, wall / 1e3, 100 * (cpuAfter - cpuBefore) / (wall * coresAfter.cores),
            100 * others / (wall * coresAfter.cores));
    }
    if (!watch.errors.empty())
        std::printf("%zu error lines in the log, first: %s\n", watch.errors.size(),
                    watch.errors.front().c_str());

    // Which run and frame the worst of all was in.
    size_t worstRun = 0, worstAt = a.worstAt;
    while (worstRun + 1 < moments.size() && worstAt >= moments[worstRun].frames.size())
        worstAt -= moments[worstRun++].frames.size();
    const double ratio = rest.mean > 0 ? a.mean / rest.mean : 0;
    const bool meanOk = ratio <= kMeanRatioTarget;
    const bool worstOk = a.worst <= kWorstFrameTargetMs;
    std::printf("\n%-44s %8s %8s %8s\n", "target (ms)", "moment", "rest", "ratio");
    std::printf("%-44s %8.3f %8.3f %8.2f   %s\n", "scene 1 moment: mean <= 1.5 x at rest", a.mean,
                rest.mean, ratio, meanOk ? "met" : "NOT MET");
    std::printf("%-44s %8.3f %8s %8s   %s (run %zu, %.2f s after the answer)\n",
                "scene 1 moment: worst frame <= 8 ms", a.worst, "", "", worstOk ? "met" : "NOT MET",
                worstRun + 1, static_cast<double>(worstAt) * kStep);
    std::printf("%-44s %8.3f %8.3f %8.2f   (for reading the above, no target)\n",
                "the moment beside the empty loop", a.mean, e.mean,
                e.mean > 0 ? a.mean / e.mean : 0);
    const bool pass = meanOk && worstOk && checked;
    std::printf("scene 1 moment: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
