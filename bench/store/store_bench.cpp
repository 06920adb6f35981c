// Write-through cost of saved progress: setInt on the SQLite store (one committed transaction per
// set) against MemoryStore, measured in the same run. "x_memory" is how many times slower a
// SQLite set is than a memory set. Also times opening a store of 1000 keys (integrity check and
// cache load happen at every launch).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/key_value_store.h"

namespace fs = std::filesystem;

namespace {

double gMemoryNsPerSet = 0;  // the baseline, filled by the memory run that is registered first

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "wyr-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Saved progress overwrites a small set of keys again and again.
std::vector<std::string> keys() {
    std::vector<std::string> k;
    for (int i = 0; i < 64; ++i) k.push_back("level" + std::to_string(i) + "_stars");
    return k;
}

double runSets(benchmark::State& state, wyr::KeyValueStore& store) {
    const std::vector<std::string> k = keys();
    int i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        store.setInt(k[static_cast<size_t>(i) % k.size()], i);
        ++i;
    }
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations());
    return state.iterations() ? took.count() / static_cast<double>(state.iterations()) : 0;
}

void BM_SetInt_Memory(benchmark::State& state) {
    wyr::MemoryStore store;
    gMemoryNsPerSet = runSets(state, store);
}

void BM_SetInt_Sqlite(benchmark::State& state) {
    TempDir dir;
    auto store = wyr::openSqliteStore((dir.path / "progress.db").string());
    double ns = runSets(state, *store);
    if (gMemoryNsPerSet > 0) state.counters["x_memory"] = ns / gMemoryNsPerSet;
}

void BM_Open_Sqlite_1000Keys(benchmark::State& state) {
    TempDir dir;
    const std::string path = (dir.path / "progress.db").string();
    {
        auto store = wyr::openSqliteStore(path);
        for (int i = 0; i < 1000; ++i) store->setInt("key" + std::to_string(i), i);
    }
    for (auto _ : state) benchmark::DoNotOptimize(wyr::openSqliteStore(path));
}

}  // namespace

BENCHMARK(BM_SetInt_Memory)->UseRealTime();
BENCHMARK(BM_SetInt_Sqlite)->UseRealTime();
BENCHMARK(BM_Open_Sqlite_1000Keys)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
