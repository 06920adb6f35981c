#pragma once
// Draws a world without a window on SDL's software renderer, the one pinned for screenshots and
// pixel tests: same canvas drawing as the window, into a memory surface that can be read back
// or saved as PNG.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "platform/sdl/draw_stats.h"
#include "platform/sdl/prepared_art.h"

namespace wyr {

class OffscreenRenderer {
  public:
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool ok() const;  // false (after an error line) when the software renderer cannot start
    int width() const { return width_; }
    int height() const { return height_; }

    void render(World& world);
    void adopt(PreparedArt&& art);       // rasters and glyphs made ahead, as the window takes them
    uint32_t pixel(int x, int y) const;  // 0xAARRGGBB of the last render; 0 outside
    bool savePng(const std::string& path) const;  // error line naming the file on failure
    int batches() const;                          // geometry submissions of the last render
    DrawStats stats() const;                      // what the last render drew and left out

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_, height_;
};

// Where the DejaVu fonts are: env WYR_FONT_DIR, else Debian's fonts-dejavu-core folder.
std::string fontDirectory();

}  // namespace wyr
