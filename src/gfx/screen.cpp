/*
 * Keeps the stack of drawing frames for one drawn frame and turns each pushed viewport into a clip
 * rectangle and an origin in window pixels. beginDrawFrame empties the list. pushViewport appends
 * a frame, computeFrame resolves it against every open frame from the outermost in, and
 * makeCurrent copies the result into the screen state and the renderer's clip. Camera frames carry
 * no edges of their own; they only shift the origin of viewports pushed inside them. Popped frames
 * stay in the list until the next beginDrawFrame, and hitTestViewport searches that list.
 */
#include "gfx/screen.h"

#include <algorithm>

#include "core/error.h"
#include "gfx/window.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "91C5E3A07B2D4F8";

GraphicsState& gfx() {
    return graphicsState();
}

// Viewport edges may be "infinite" (the largest 32-bit values): sums saturate instead of
// wrapping around to the other side of the screen.
int32_t addClamped(int64_t a, int64_t b) {
    // The sum is taken in 64 bits before clamping: an edge at INT32_MAX plus 100 stays INT32_MAX
    // instead of turning negative.
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

int32_t appendFrame(DrawFrameStack& stack, const DrawFrame& frame) {
    // Only open frames are limited. The list keeps closed frames too, so it can grow past
    // kMaxOpenFrames.
    if (stack.depth >= kMaxOpenFrames) FATAL_BARE();
    stack.list.push_back(frame);
    // An index is returned rather than a reference, because a later push_back may move the list's
    // elements.
    int32_t index = static_cast<int32_t>(stack.list.size() - 1);
    stack.open[stack.depth++] = index;
    return index;
}

// Makes a computed frame the current drawing area. An empty clip leaves the renderer's
// clip as it was: nothing is drawn while drawable is false.
void makeCurrent(GraphicsState& g, const DrawFrame& frame) {
    ScreenState& s = g.screen;
    // Edges become x, y, w, h here. For example, a clip from left 32 to right 160 gives x 32 and w
    // 128.
    s.clip = PixelRect{frame.clip.left, frame.clip.top,
                       addClamped(frame.clip.right, -int64_t{frame.clip.left}),
                       addClamped(frame.clip.bottom, -int64_t{frame.clip.top})};
    s.area = PixelRect{frame.area.left, frame.area.top,
                       addClamped(frame.area.right, -int64_t{frame.area.left}),
                       addClamped(frame.area.bottom, -int64_t{frame.area.top})};
    s.cameraInEffect = frame.cameraInEffect;
    // computeFrame keeps right at least left and bottom at least top, so an empty intersection
    // arrives here as a zero width or height.
    s.drawable = s.clip.w != 0 && s.clip.h != 0;
    if (s.drawable) {
        SDL_Rect rect{s.clip.x, s.clip.y, s.clip.w, s.clip.h};
        SDL_RenderSetClipRect(g.renderer, &rect);
        s.rendererClip = s.clip;
        s.clipSet = true;
    }
}

// Walks the open frames from the outermost in, intersecting clips and moving the origin.
void computeFrame(GraphicsState& g, DrawFrame& frame) {
    const DrawFrameStack& stack = g.frames;
    int32_t ox = 0, oy = 0;
    // Clipping starts from the whole picture, in picture coordinates. The letterbox offset is
    // added only after the loop.
    int32_t cl = 0, ct = 0, cr = g.screen.pictureWidth, cb = g.screen.pictureHeight;
    bool camera = false;
    for (int32_t level = 0; level < stack.depth; ++level) {
        const DrawFrame& f = stack.list[stack.open[level]];
        if (f.kind == FRAME_CAMERA) {
            // A camera must enclose some viewport. computeFrame runs right after a viewport is
            // pushed, so the innermost level is that viewport.
            if (level == stack.depth - 1) FATAL_BARE();
            camera = true;
            // The origin moves against the camera. With camera.x at 320, everything inside is
            // drawn 320 pixels further left.
            ox = addClamped(ox, -int64_t{g.camera.x});
            oy = addClamped(oy, -int64_t{g.camera.y});
        } else if (f.kind == FRAME_VIEWPORT) {
            // Edges are relative to the current origin, and the clip only ever shrinks. With an
            // origin of 0, an outer clip of 0..640 and edges 32..672, the clip becomes 32..640.
            cl = std::max(cl, addClamped(ox, f.edges.left));
            ct = std::max(ct, addClamped(oy, f.edges.top));
            cr = std::min(cr, addClamped(ox, f.edges.right));
            cb = std::min(cb, addClamped(oy, f.edges.bottom));
            // Viewports nested inside this one measure from its top-left corner.
            ox = addClamped(ox, f.edges.left);
            oy = addClamped(oy, f.edges.top);
        } else {
            FATAL_BARE();
        }
    }
    if (g.camera.resolution == CAMERA_PIXELS) {
        // snapToMultiple truncates toward zero: with scale 3, 7 becomes 6 and -7 becomes -6.
        for (int32_t* v : {&cl, &ct, &cr, &cb, &ox, &oy})
            *v = snapToMultiple(*v, g.scale);
    }
    // The letterbox offset comes after snapping, so the picture's position in the window is never
    // snapped.
    if (g.screen.letterboxed) {
        for (int32_t* x : {&cl, &cr, &ox})
            *x = addClamped(*x, g.screen.letterboxX);
        for (int32_t* y : {&ct, &cb, &oy})
            *y = addClamped(*y, g.screen.letterboxY);
    }
    // An inverted intersection collapses to zero size, and makeCurrent then marks the frame as not
    // drawable.
    cr = std::max(cr, cl);
    cb = std::max(cb, ct);
    frame.clip = FrameEdges{cl, ct, cr, cb};
    // The area keeps the viewport's full size at its origin even where the clip cuts it, so
    // drawing positions do not move when the viewport is clipped.
    frame.area = FrameEdges{ox, oy, addClamped(ox, int64_t{frame.edges.right} - frame.edges.left),
                            addClamped(oy, int64_t{frame.edges.bottom} - frame.edges.top)};
    frame.cameraInEffect = camera;
}

} // namespace

void beginDrawFrame() {
    GraphicsState& g = gfx();
    g.camera = CameraDrawState{};
    g.frames.list.clear();
    g.frames.depth = 0;
    // -1 means no camera frame is open.
    g.frames.cameraIndex = -1;
}

void pushViewport(const void* rect, FrameEdges edges) {
    GraphicsState& g = gfx();
    DrawFrame frame;
    frame.kind = FRAME_VIEWPORT;
    frame.rect = rect;
    frame.edges = edges;
    int32_t index = appendFrame(g.frames, frame);
    // The reference is taken after appending, because push_back may have moved every stored frame.
    DrawFrame& stored = g.frames.list[index];
    computeFrame(g, stored);
    makeCurrent(g, stored);
}

void popViewport(const void* rect) {
    DrawFrameStack& stack = gfx().frames;
    if (stack.depth == 0) FATAL_BARE();
    const DrawFrame& top = stack.list[stack.open[stack.depth - 1]];
    // The innermost frame must be the viewport of this same rect. The frame stays in the list, so
    // later hit tests can still find it.
    if (top.kind != FRAME_VIEWPORT || top.rect != rect) FATAL_BARE();
    --stack.depth;
}

void pushCamera() {
    DrawFrameStack& stack = gfx().frames;
    DrawFrame frame;
    frame.kind = FRAME_CAMERA;
    // A camera frame has no edges and no computed clip. It only affects viewports pushed while it
    // is open.
    stack.cameraIndex = appendFrame(stack, frame);
}

void popCamera() {
    DrawFrameStack& stack = gfx().frames;
    if (stack.depth == 0) FATAL_BARE();
    stack.cameraIndex = -1;
    --stack.depth;
}

// Popping a viewport does not restore the renderer's clip, so the clip of the popped frame stays
// in effect until this is called.
void reapplyViewport() {
    GraphicsState& g = gfx();
    for (int32_t level = g.frames.depth - 1; level >= 0; --level) {
        const DrawFrame& frame = g.frames.list[g.frames.open[level]];
        if (frame.kind == FRAME_VIEWPORT) {
            makeCurrent(g, frame);
            return;
        }
    }
    // Having no open viewport at all is fatal.
    FATAL_BARE();
}

// The search covers every frame pushed since beginDrawFrame, closed ones included, and the first
// match for rect wins.
bool hitTestViewport(const void* rect, int32_t mouseX, int32_t mouseY, int32_t& x, int32_t& y) {
    const GraphicsState& g = gfx();
    for (const DrawFrame& frame : g.frames.list) {
        if (frame.kind != FRAME_VIEWPORT || frame.rect != rect) continue;
        const FrameEdges& c = frame.clip;
        // Edges count as inside: the right and bottom values themselves pass.
        if (mouseX < c.left || mouseX > c.right || mouseY < c.top || mouseY > c.bottom)
            return false;
        // The position is measured from the clip's top-left and divided by scale. With clip.left
        // 32, mouseX 50 and scale 2, x is 9.
        x = (mouseX - c.left) / g.scale;
        y = (mouseY - c.top) / g.scale;
        return true;
    }
    return false;
}

} // namespace qm
