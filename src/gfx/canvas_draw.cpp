/*
 * Turns each draw-tree item's frame key back into a texture reference and draws it at its position
 * and parallax, repeated by the item's multiplicity, and gives the trees their area test.
 */
#include "gfx/canvas_draw.h"

#include <cstdint>

#include "gfx/texture.h"
#include "gfx/window.h"

namespace qm {
namespace {

void drawItem(DrawItem* item, uint64_t multiplicity, void*) {
    const DrawTextureKey& frame = *item->texture;
    TextureRef ref;
    // The store field holds the texture set's address as an integer, written there by storeOf in
    // canvas_attach.cpp.
    ref.set = reinterpret_cast<TextureSet*>(static_cast<uintptr_t>(frame.store));
    ref.frame = frame.frame;
    ref.transform = static_cast<uint8_t>(frame.transform);
    DrawOptions options;
    options.repeat = multiplicity;
    drawTextureFrame(ref, &options, item->x, item->y, item->parallax);
}

} // namespace

bool currentAreaDrawable() {
    return graphicsState().screen.drawable;
}

void drawCanvasItems(DrawTree& tree, int pass) {
    drawTreeWalk(tree, pass == 1, drawItem, nullptr);
}

} // namespace qm
