#pragma once
// The line of the matching game: while a start circle is held it runs straight from where the
// press began to the finger, in world space at depth 90 (the pointer is converted through the
// main camera at distance 100).
//
// Wiring: on the object that carries the wyr::Line (useWorldSpace) it draws; the circles set
// drawable. The line's width is set to 3 world units when it starts.
#include "platform/engine/world.h"
#include "platform/ui/ui.h"

class DrawMatchLine : public wyr::Component {
    WYR_CLASS(DrawMatchLine)
  public:
    wyr::Vec3 mousePosition;
    bool drawable = false;

  protected:
    void start() override;
    void update() override;

  private:
    wyr::Vec3 PointerWorldPosition() const;
    wyr::Ref<wyr::Line> lineRend;
    wyr::Vec3 mousePos;  // nothing reads it
    wyr::Vec3 startMousePos;
    wyr::Ref<wyr::Canvas> canvas;  // nothing reads it
};
