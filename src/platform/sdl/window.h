#pragma once
// The game window: a resizable portrait SDL window with a renderer, drawing the world's canvases
// letterboxed every frame, feeding mouse and touch to the world's PointerRouter, and telling the
// world about pause (focus loss, minimising) and quit (closing the window).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdl/draw_stats.h"
#include "platform/sdl/prepared_art.h"

namespace wyr {

struct WindowOptions {
    int width = 450, height = 975;
    bool vsync = true;  // presents at the display's refresh rate; off for measuring
    std::string title = "Would You Rather?";
    // Where the window's place and size are kept between runs (empty: not kept). A saved size
    // is used unless `sizeGiven` (--size on the command line).
    std::string geometryFile;
    bool sizeGiven = false;
    int maxFrames = 0;  // > 0: close after that many presented frames (start-up measurements)
};

class GameWindow {
  public:
    // Null when no window can be opened (no display); `error` then says why in a few words.
    static std::unique_ptr<GameWindow> open(const WindowOptions& options, std::string& error);
    // The part of open() that finds the display (and starts SDL video and the font library, both
    // kept for the process); false, with `error`, when there is none. Call on the main thread
    // before other threads start (it sets an environment variable for a moment); afterwards
    // other threads may start SDL audio and lay glyphs out (PreparedArt) while open() makes the
    // window.
    static bool findDisplay(std::string& error);
    // Rasters made ahead for the first frame.
    void adopt(PreparedArt&& art);
    // The scenes a player can reach from a scene: while a scene shows, their art (and what the
    // game hints at through World::expectScene) is rasterised ahead on worker threads, so the
    // first frame of the next scene does not rasterise it.
    void prepareAhead(std::function<std::vector<int>(int scene)> reachable);
    size_t preparedAhead() const;  // rasters adopted so far from scenes prepared ahead
    // Scenes still to prepare, or rasters being made (also what the scene shown keeps for later).
    bool preparingAhead() const;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Runs the world on the real clock until the window closes; returns the exit status (0).
    int run(World& world);

    // The parts of run(), for benchmarks: handles pending events (false once closed), draws and
    // presents one frame.
    bool pumpEvents(World& world);
    void drawAndPresent(World& world);

    std::string rendererName() const;
    int refreshRate() const;  // Hz of the display the window is on (60 when unknown)
    int lastBatches() const;  // geometry submissions of the last frame
    DrawStats lastStats() const;
    uint64_t framesPresented() const { return presented_; }

  private:
    struct Impl;
    explicit GameWindow(std::unique_ptr<Impl> impl);
    void setPaused(World& world, bool focusLost, bool minimised);
    void ahead(World& world, int width, int height);
    void takeJob();  // takes up the rasters of the scene prepared last (waits for them)
    void saveGeometry();
    std::unique_ptr<Impl> impl_;
    uint64_t presented_ = 0;
};

}  // namespace wyr
