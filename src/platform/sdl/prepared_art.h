#pragma once
// Sprite rasters made ahead, on a few threads and without a renderer, for the first frame of a
// scene: the app rasterises while the window and its GL context are still being made, then hands
// the rasters to the window.
#include <memory>

#include "platform/engine/world.h"

namespace wyr {

class PreparedArt {
  public:
    PreparedArt();
    ~PreparedArt();
    PreparedArt(PreparedArt&&) noexcept;
    PreparedArt& operator=(PreparedArt&&) noexcept;

    // Every sprite the world's active canvases draw on a width x height target, rasterised.
    static PreparedArt prepare(World& world, int width, int height);
    size_t count() const;

  private:
    friend class GameWindow;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wyr
