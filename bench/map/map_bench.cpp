// The level map's frame as the catalogue makes it long: the world's frame (hooks, sequences,
// tweens, delayed calls) once the map has settled, for a map of 10 levels beside one of 200, in
// microseconds per frame. The map's own components do nothing per frame for buttons at rest;
// what grows with the length is the runtime's walk over every object and the pointer's hover
// test, both outside the map.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/test_host.h"
#include "scenes/SceneList.h"

namespace {

namespace fs = std::filesystem;

// An asset folder of `questions` plain slider questions (no art needed headless).
fs::path catalogue(const fs::path& root, int questions) {
    const fs::path dir = root / ("q" + std::to_string(questions));
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "cards.json")
        << R"({"cards": [{"locked": "Card?", "unlocked": "Card!"}]})";
    std::ofstream out(dir / "data" / "questions.json");
    out << R"({"questions": [)";
    for (int q = 1; q <= questions; ++q)
        out << (q > 1 ? "," : "") << R"({"questionNo": )" << q
            << R"(, "mechanic": "Slider", "keyword": "pick", "leftOption": "left )" << q
            << R"(", "rightOption": "right", "picture": "", "genericGuy": true})";
    out << "]}";
    return dir;
}

struct Result {
    double us = 0;
    size_t objects = 0;
};

Result measure(const fs::path& assets, int frames) {
    ::setenv("WYR_ASSET_DIR", assets.c_str(), 1);
    wyr::TestHost host;
    host.world().setScenes(scenes::sceneList());
    host.store().setInt("level", 5);
    host.store().setInt("question", 14);
    host.world().loadSceneNow(3);
    host.advance(4);  // the scroll, the current look and the unlock animation are over
    std::vector<double> us;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        host.frame();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(us.begin(), us.end());
    Result r{us[us.size() / 2], host.world().roots().size()};
    ::unsetenv("WYR_ASSET_DIR");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    const fs::path root =
        fs::temp_directory_path() / ("wyr_bench_map_" + std::to_string(::getpid()));
    const Result shortMap = measure(catalogue(root, 30), frames);
    const Result longMap = measure(catalogue(root, 600), frames);
    fs::remove_all(root);
    std::printf("map frame once settled (median of %d frames)\n", frames);
    std::printf("  10 levels                    %8.2f us\n", shortMap.us);
    std::printf("  200 levels                   %8.2f us\n", longMap.us);
    std::printf("  200 / 10 levels              %8.2fx\n",
                longMap.us / std::max(shortMap.us, 0.001));
    return 0;
}
