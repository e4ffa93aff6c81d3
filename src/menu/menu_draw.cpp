// Laying a menu out (its stage flags) and drawing it: its border, then inside its area
// and its camera the background, the canvas items with z >= 0, every mint (border,
// background, text, and the text cursor of a selected INPUT), and the canvas items with
// negative z in front.
#include <SDL.h>
#include <lua.hpp>

#include <algorithm>

#include "core/error.h"
#include "gfx/canvas.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "menu/menu_instance.h"
#include "menu/mint.h"
#include "script/lua_state.h"
#include "text/text_draw.h"
#include "world/cameras/camera_instance.h"
#include "world/cameras/camera_limits.h"
#include "world/cameras/camera_tracking.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "F2690D4B1E8A37C";

void refreshCameraLimits(MenuInstance& menu) {
    // refreshRectangle runs first so the change count is current; the limits are copied again only
    // when that count moved.
    refreshRectangle(menu.camBounds);
    if (menu.camLimitChanges == menu.camBounds.changes) return;
    const ViewportRectangle& r = menu.camBounds;
    menu.camLimits = FrameEdges{r.x1.absolute, r.y1.absolute, r.x2.absolute, r.y2.absolute};
    menu.camLimitChanges = r.changes;
}

// The menu's camera follows its target (the menu, unless a script moved it elsewhere) and
// may look only within the camera bounds.
void beginCamera(MenuInstance& menu) {
    GraphicsState& g = graphicsState();
    // Fatal if a camera is already active; every menu camera begun here is ended by cameraEnd in
    // menuDraw before the next one begins.
    if (g.camera.camera) FATAL_BARE();
    CameraInstance& camera = *menu.camera;
    cameraUpdate(camera);
    const FrameEdges& limits = menu.camLimits;
    // Each axis is limited with the menu's own extent along it, the absolute x2 - x1 or y2 - y1 of
    // its bounds.
    camera.viewX = limitViewAxis(camera.viewX, limits.left, limits.right,
                                 menu.bounds.x2.absolute - menu.bounds.x1.absolute);
    camera.viewY = limitViewAxis(camera.viewY, limits.top, limits.bottom,
                                 menu.bounds.y2.absolute - menu.bounds.y1.absolute);
    // The limited view becomes the drawing offset for everything drawn until cameraEnd.
    g.camera.x = camera.viewX;
    g.camera.y = camera.viewY;
}

void fillIfSet(const PrioritizedColor& color) {
    // Skipped when no colour is set or the screen cannot be drawn on.
    if (color.color.present && graphicsState().screen.drawable) fillArea(color.color);
}

// Tells the platform where the text cursor is, so input methods place their window there.
void setTextInputRect(Mint& mint) {
    const GraphicsState& g = graphicsState();
    CursorBox box = textCursorBox(*mint.layout);
    TextOrigin origin = textOrigin(*mint.layout);
    // Layout coordinates are scaled to window pixels and offset by the screen area, e.g. area x
    // 40, origin x 10, box x 5, scale 2 gives 40 + 15 * 2 = 70.
    SDL_Rect rect{g.screen.area.x + (origin.x + box.x) * g.scale,
                  g.screen.area.y + (origin.y + box.y) * g.scale, box.width * g.scale,
                  box.height * g.scale};
    const PixelRect& last = mint.inputRect;
    // SDL is called only when the rectangle differs from the last one sent for this mint.
    if (mint.inputRectSet && last.x == rect.x && last.y == rect.y && last.w == rect.w &&
        last.h == rect.h)
        return;
    SDL_SetTextInputRect(&rect);
    mint.inputRect = PixelRect{rect.x, rect.y, rect.w, rect.h};
    mint.inputRectSet = true;
}

void drawCursor(Mint& mint) {
    TextLayout& layout = *mint.layout;
    // The cursor is drawn only in the visible phase of its blink, over the active background
    // colour; the input rectangle is updated on every frame regardless.
    if (advanceCursorBlink(layout)) {
        const Color& background = mint.appearance.background.active.color;
        drawTextCursor(layout, true, background);
    }
    setTextInputRect(mint);
}

void drawMint(MenuInstance& menu, Mint& mint) {
    // A mint takes the menu's default appearance the first time it is drawn by this menu object,
    // and again whenever a different menu object drew it before.
    if (mint.drawnBy != menu.object) {
        inheritMintAppearance(mint.appearance, menu.appearance.mints);
        mint.drawnBy = menu.object;
    }
    bool selected = &mint == menu.selected;
    // The border is drawn before the mint's viewport is pushed, because its bands lie outside the
    // bounds.
    drawBorder(mint.appearance.border, mint.bounds, selected);
    pushViewportRect(mint.bounds);
    const ColorPair& background = mint.appearance.background;
    fillIfSet(selected ? background.active : background.inactive);
    bool editing = selected && mint.type == MINT_INPUT;
    // Only a selected INPUT mint lays out its text and scrolls it to the cursor before drawing.
    if (editing) {
        layoutText(*mint.layout);
        scrollTextToCursor(*mint.layout);
    }
    if (!mint.text.text.empty() || !mint.text.placeholder.empty()) drawText(*mint.layout, selected);
    if (editing) drawCursor(mint);
    popViewport(&mint.bounds);
}

void drawMints(MenuInstance& menu) {
    lua_State* L = luaState();
    // pushMenuMints leaves a table of count mints on the stack. Each entry is read and popped,
    // entries that toMint does not accept are skipped, and the table is popped at the end, so the
    // stack stays balanced.
    int count = pushMenuMints(L, menu, true);
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        Mint* mint = toMint(L, -1);
        lua_pop(L, 1);
        if (mint) drawMint(menu, *mint);
    }
    lua_pop(L, 1);
}

} // namespace

bool menuNeedsLayOut(const MenuInstance& menu) {
    // Layout is needed when the bounds' stamp is no longer current, e.g. after a new window
    // generation, or when their change count moved since the last layout.
    return !stampIsCurrent(menu.bounds.stamp) || menu.bounds.changes != menu.laidOutChanges;
}

void menuLayOut(MenuInstance& menu) {
    refreshRectangle(menu.bounds);
    const ScreenState& screen = graphicsState().screen;
    const ViewportRectangle& b = menu.bounds;
    const PrioritizedColor& background = menu.appearance.background;
    // Opaque only when the bounds cover the whole picture and the background is set with alpha
    // 255; a non-overlay menu passes blocks for both remaining flags.
    bool covers = b.x1.absolute <= 0 && b.y1.absolute <= 0 &&
                  b.x2.absolute >= screen.pictureWidth && b.y2.absolute >= screen.pictureHeight;
    menu.opaque = covers && background.color.present && background.color.a == 255;
    bool blocks = !menu.definition->overlay;
    setStageFlags(&menu, menu.opaque, blocks, blocks);
    menu.laidOutChanges = menu.bounds.changes;
}

void menuDraw(MenuInstance& menu) {
    // The menu counts as active when it was updated in this frame.
    bool active = menu.lastUpdatedFrame == frameCounter();
    drawBorder(menu.appearance.border, menu.bounds, active);
    pushViewportRect(menu.bounds);
    refreshCameraLimits(menu);
    beginCamera(menu);
    fillIfSet(menu.appearance.background);
    canvasDraw(*menu.canvas, 1);
    canvasAnimate(*menu.canvas, frameCounter());
    drawMints(menu);
    // Restores the menu's viewport after the mints pushed and popped their own, before the front
    // canvas items are drawn.
    reapplyViewport();
    canvasDraw(*menu.canvas, 0);
    // The camera ends before the viewport pop, pairing with beginCamera.
    cameraEnd(*menu.camera);
    popViewport(&menu.bounds);
}

} // namespace qm
