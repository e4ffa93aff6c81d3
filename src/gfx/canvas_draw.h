#pragma once
// Drawing the items of a canvas's draw tree (a MENU canvas's own, or a map screen's).
//
// Pass 1 starts a new walk and draws the items with z >= 0; pass 0 continues from where
// pass 1 stopped and draws the negative z, so whatever the caller draws in between (the
// actors, a menu's mints) lies between the two. Each visible item is drawn with its
// current frame at its world position and parallax factor; an item standing for n equal
// items is drawn n times, so translucent tiles look as if each had been drawn.
#include "core/draw_tree.h"

namespace qm {

void drawCanvasItems(DrawTree& tree, int pass);
// The draw trees' area test: whether the current drawing area is not empty.
bool currentAreaDrawable();

} // namespace qm
