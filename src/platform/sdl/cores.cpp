#include "platform/sdl/cores.h"

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace wyr::sdl {

namespace {
// Where the idle class is refused: weight 110 against a frame thread's 1024.
constexpr int kBehindFramesNice = 10;
}  // namespace

std::vector<Placement> planRasterThreads(const std::vector<NamedThread>& threads,
                                         const std::vector<int>& cpus) {
    if (cpus.size() < 2 || cpus.size() > kMaxPlacedCores) return {};
    std::vector<Placement> plan;
    for (const NamedThread& t : threads) {
        unsigned index = 0;
        int used = 0;
        if (std::sscanf(t.name.c_str(), "llvmpipe-%u%n", &index, &used) != 1 ||
            static_cast<size_t>(used) != t.name.size())
            continue;
        if (index >= cpus.size()) return {};
        plan.push_back({t.tid, cpus[index]});
    }
    return plan;
}

std::vector<NamedThread> processThreads() {
    std::vector<NamedThread> out;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name)) continue;
        int tid = 0;
        if (std::sscanf(task.path().filename().c_str(), "%d", &tid) == 1)
            out.push_back({tid, name});
    }
    return out;
}

std::vector<int> allowedCpus() {
    std::vector<int> cpus;
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
#endif
    return cpus;
}

unsigned workerThreads(unsigned most) {
    size_t cores = allowedCpus().size();
    if (cores == 0) cores = std::thread::hardware_concurrency();
    return static_cast<unsigned>(std::clamp<size_t>(cores, 1, std::max(1u, most)));
}

void runBehindFrames() {
#ifdef __linux__
    // The idle class: a frame's thread waking on the core takes it at once. A lower priority
    // alone (nice) let such work keep the core for its slice, a few ms, while the frame waited.
    // Threads this one starts inherit the class.
    sched_param none{};
    if (sched_setscheduler(0, SCHED_IDLE, &none) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBehindFramesNice);
#endif
}

int placeRasterThreads() {
    int placed = 0;
#ifdef __linux__
    for (const Placement& p : planRasterThreads(processThreads(), allowedCpus())) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(p.cpu, &one);
        if (sched_setaffinity(p.tid, sizeof one, &one) == 0) ++placed;
    }
#endif
    return placed;
}

}  // namespace wyr::sdl
