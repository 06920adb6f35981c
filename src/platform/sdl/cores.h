#pragma once
// The cores the process may run on, and the threads that share them with the frame.
//
// Software GL (Mesa's llvmpipe) rasterises each frame on threads of its own, one per core the
// process may run on, and waits for all of them. Woken together by the thread that submits the
// frame, two of them often land on one core while another core idles; on two cores that frame
// then takes as long as on one. Kept one to a core, they cannot share one.
// Internal to platform/sdl.
#include <string>
#include <vector>

namespace wyr::sdl {

struct NamedThread {
    int tid;
    std::string name;
};
struct Placement {
    int tid;
    int cpu;
    bool operator==(const Placement&) const = default;
};

// Up to this many cores the rasteriser threads are placed. On more, two on one core cost a small
// part of the frame, and a thread free to move can get away from a core another program keeps
// busy.
constexpr size_t kMaxPlacedCores = 4;

// Thread "llvmpipe-N" on the N-th of `cpus`: only with 2 to kMaxPlacedCores cores and no more
// such threads than cores (more, as LP_NUM_THREADS can ask for, are the driver's to share out).
std::vector<Placement> planRasterThreads(const std::vector<NamedThread>& threads,
                                         const std::vector<int>& cpus);

// The process's threads by name (Linux: /proc/self/task), and the cores it may run on in order
// (its affinity: `taskset` narrows it). Empty where the system does not say.
std::vector<NamedThread> processThreads();
std::vector<int> allowedCpus();

// Threads for work split in parts: one per core the process may run on (not per core the machine
// has), 1 to `most`.
unsigned workerThreads(unsigned most);

// The calling thread (and the threads it starts) gives way to every other thread of the machine
// that wants a core, the frame's among them: for art made ahead of the scenes to come, which has
// the time between frames.
void runBehindFrames();

// Plans for this process and applies the plan; the number of threads placed.
int placeRasterThreads();

}  // namespace wyr::sdl
