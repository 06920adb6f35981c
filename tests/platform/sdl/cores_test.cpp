// The cores the process may use and the threads on them: software GL's rasteriser threads kept
// one to a core (which thread goes where, and real threads of this process placed by their
// names), workers as many as the cores allowed, and work ahead giving way to the frame.
#include "platform/sdl/cores.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

using wyr::sdl::NamedThread;
using wyr::sdl::Placement;
using wyr::sdl::planRasterThreads;

TEST(Cores, PlanPutsEachRasteriserOnItsOwnAllowedCore) {
    const std::vector<NamedThread> two{
        {100, "wyr"}, {101, "llvmpipe-1"}, {102, "llvmpipe-0"}, {103, "SDLAudioP2"}};
    struct Case {
        const char* what;
        std::vector<NamedThread> threads;
        std::vector<int> cpus;
        std::vector<Placement> plan;
    } cases[] = {
        {"two on two cores, by their number", two, {0, 1}, {{101, 1}, {102, 0}}},
        {"the N-th allowed core, not core N", two, {3, 7}, {{101, 7}, {102, 3}}},
        {"four on four",
         {{1, "llvmpipe-0"}, {2, "llvmpipe-1"}, {3, "llvmpipe-2"}, {4, "llvmpipe-3"}},
         {2, 4, 6, 8},
         {{1, 2}, {2, 4}, {3, 6}, {4, 8}}},
        {"fewer threads than cores", {{1, "llvmpipe-0"}}, {0, 1, 2}, {{1, 0}}},
        {"more threads than cores: left to the driver",
         {{1, "llvmpipe-0"}, {2, "llvmpipe-1"}, {3, "llvmpipe-2"}},
         {0, 1},
         {}},
        {"one core: nothing to spread", {{1, "llvmpipe-0"}}, {5}, {}},
        {"many cores: free to move", two, {0, 1, 2, 3, 4}, {}},
        {"no rasteriser threads",
         {{1, "wyr"}, {2, "llvmpipe"}, {3, "llvmpipe-"}, {4, "llvmpipe-1x"}},
         {0, 1},
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(planRasterThreads(c.threads, c.cpus), c.plan) << c.what;
}

// Two threads of this process named as llvmpipe names its own, on two cores: each ends up
// allowed on exactly its own core, and the thread that placed them keeps both.
TEST(Cores, PlacesThisProcesssThreadsByName) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> mine;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) mine.push_back(c);
    if (mine.size() < 2) GTEST_SKIP() << "needs two cores";
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(mine[0], &two);
    CPU_SET(mine[1], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);  // the threads below inherit it

    std::latch named(2);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            pthread_setname_np(pthread_self(), ("llvmpipe-" + std::to_string(i)).c_str());
            named.count_down();
            while (!stop) std::this_thread::yield();
        });
    named.wait();
    EXPECT_EQ(wyr::sdl::allowedCpus(), (std::vector<int>{mine[0], mine[1]}));
    EXPECT_EQ(wyr::sdl::placeRasterThreads(), 2);
    for (int i = 0; i < 2; ++i) {
        cpu_set_t got;
        ASSERT_EQ(pthread_getaffinity_np(threads[static_cast<size_t>(i)].native_handle(),
                                         sizeof got, &got),
                  0);
        EXPECT_EQ(CPU_COUNT(&got), 1) << "llvmpipe-" << i;
        EXPECT_TRUE(CPU_ISSET(mine[static_cast<size_t>(i)], &got)) << "llvmpipe-" << i;
    }
    cpu_set_t caller;
    ASSERT_EQ(sched_getaffinity(0, sizeof caller, &caller), 0);
    EXPECT_EQ(CPU_COUNT(&caller), 2);
    stop = true;
    for (auto& t : threads) t.join();
    sched_setaffinity(0, sizeof saved, &saved);
}

// Narrowed as `taskset` narrows it, the process gets workers for the cores it may use, not for
// the machine's.
TEST(Cores, WorkersFollowTheCoresAllowed) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> mine = wyr::sdl::allowedCpus();
    ASSERT_EQ(mine.size(), static_cast<size_t>(CPU_COUNT(&saved)));
    EXPECT_EQ(wyr::sdl::workerThreads(64), mine.size());
    if (mine.size() < 3) GTEST_SKIP() << "needs three cores";
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(mine[0], &two);
    CPU_SET(mine[2], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(wyr::sdl::allowedCpus(), (std::vector<int>{mine[0], mine[2]}));
    EXPECT_EQ(wyr::sdl::workerThreads(4), 2u);
    EXPECT_EQ(wyr::sdl::workerThreads(1), 1u);
    EXPECT_EQ(wyr::sdl::workerThreads(0), 1u);
    sched_setaffinity(0, sizeof saved, &saved);
}

// Work ahead puts its own thread in the idle class, and what that thread starts (the workers of
// prepared art), and no other thread of the process: the frame's keep theirs.
TEST(Cores, WorkAheadGivesWayAndTheFrameDoesNot) {
    auto policy = [] { return sched_getscheduler(0); };  // the calling thread's, on Linux
    const int frame = policy();
    ASSERT_NE(frame, SCHED_IDLE) << "the test runs in the idle class already";
    int ahead = -1, started = -1;
    std::thread([&] {
        wyr::sdl::runBehindFrames();
        ahead = policy();
        std::thread([&] { started = policy(); }).join();
    }).join();
    EXPECT_EQ(ahead, SCHED_IDLE);
    EXPECT_EQ(started, SCHED_IDLE);
    EXPECT_EQ(policy(), frame);
    int later = -1;
    std::thread([&] { later = policy(); }).join();
    EXPECT_EQ(later, frame);  // threads started by the frame's thread afterwards as well
}

}  // namespace
