#pragma once
// A drop zone of the world pair: watches its characters each frame, snaps one that comes close
// enough, raises its scene events for drag start and end, snap enter and exit and drop, lights
// the option highlight of the side ("leftCloud" / "rightCloud") and records the answer.
//
// Wiring (scene builder or the figure's template):
//  - on a world object carrying a wyr::SpriteRenderer (the "own sprite" the effect operations
//    tween and outline).
//  - effectorDragDrops: the DragDropNew characters it watches; areaSide: its side.
//  - onlySideCanDrop false (any-side mode) is the mode that takes answers: in own-side-only mode
//    the target never marks a character as snapped, so a release there never counts. No scene of
//    ours uses it (the scene tests check).
//  - singleDroppebale: record this target's own side and light its own highlight.
//  - distanceToSnap is in world units.
//  - The ten scene events are bound by the scene, typically to makeShadow / unMakeShadow /
//    makeSnapEffect / unMakeSnapEffect / makeOutline / unMakeOutline.
#include <vector>

#include "core/SideType.h"
#include "platform/engine/world.h"
#include "platform/ui/ui.h"
#include "questions/DragDropNew.h"

class DropTarget : public wyr::Component {
    WYR_CLASS(DropTarget)
  public:
    std::vector<wyr::Ref<DragDropNew>> effectorDragDrops;
    SideType areaSide = SideType::Left;
    bool singleDroppebale = false;
    bool onlySideCanDrop = false;
    float distanceToSnap = 15;
    std::vector<float> distance;
    bool isSnapping = false;
    bool isAnythingDragging = false;
    bool isShadow = false;
    wyr::SceneEvent onCharDraggedStartLeft, onCharDraggedEndLeft, onCharSnapEnterLeft,
        onCharSnapExitLeft, onDropLeft;
    wyr::SceneEvent onCharDraggedStartRight, onCharDraggedEndRight, onCharSnapEnterRight,
        onCharSnapExitRight, onDropRight;

    void OnCharSnapEnterLeft();
    void OnCharSnapExitLeft();
    void OnCharSnapEnterRight();
    void OnCharSnapExitRight();
    void OnDropLeft(SideType sideType);
    void OnDropRight(SideType sideType);
    void DragDropSelector(SideType selectedSide);

    void makeShadow();
    void unMakeShadow();
    void makeSnapEffect();
    void unMakeSnapEffect();
    void makeOutline();
    void unMakeOutline();

  protected:
    void start() override;
    void update() override;

  private:
    void checkOwnSideOnly(DragDropNew& c, size_t i);
    void checkAnySide(DragDropNew& c, size_t i);
    void snapEnter(SideType side);
    void snapExit(SideType side);
    // Switches the image of the highlight tagged "leftCloud" or "rightCloud".
    void highlight(bool leftHandler, bool on);
    wyr::SpriteRenderer& sprite();
    void spriteEffect(float alpha, wyr::Color colour);
};
