#pragma once
// Scene 2: the drag-and-drop question scene. The question's figure (content: figures.json) is
// dragged onto the left or the right cloud. World figures (DragDropNew) live on a world layer
// between the scene's canvas and its overlay and are dropped near a DropTarget; canvas figures
// (DragDrop) are dropped onto a DropArea.
#include "platform/engine/world.h"
#include "questions/Content.h"

namespace scenes {

void buildDragDropScene(wyr::World& w);

// The drag object of a figure, as the controller instantiates it into its drag field (a world
// object at the world origin): the figure and the two drop zones it is dropped on.
wyr::World::Template dragDropObject(const content::Figure& figure);

}  // namespace scenes
