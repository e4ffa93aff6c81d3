#pragma once
// The screen geometry every drawing module works in, and the drawing-frame stack that
// gives menus, screens and borders their clip rectangles and origins.
//
// All values are window pixels. A game pixel is drawn as scale x scale window pixels; the
// picture is width x height tiles of 16 game pixels. The frame list is emptied at the start
// of each frame but keeps the viewports drawn in the last frame until then, which is what
// mouse hit tests read. At most kMaxOpenFrames frames are open at once.
#include <cstdint>
#include <vector>

namespace qm {

constexpr int kTilePixels = 16;
constexpr int kMaxOpenFrames = 10;

// Camera resolutions while a camera draws: 1 window pixels, 2 game pixels (snapped).
enum CameraResolution : int32_t {
    CAMERA_SCREEN_PIXELS = 1,
    CAMERA_PIXELS = 2,
};

struct PixelRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// Resolved edges of a viewport rectangle, relative to the enclosing frame's origin.
struct FrameEdges {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ScreenState {
    int32_t windowWidth = 0, windowHeight = 0;   // the window's client size
    bool letterboxed = false;                    // desktop fullscreen, picture centred
    int32_t letterboxX = 0, letterboxY = 0;      // picture's top-left inside the window
    int32_t pictureWidth = 0, pictureHeight = 0; // tiles x 16 x scale
    PixelRect clip;                              // of the innermost viewport frame
    PixelRect area;                              // origin and size of that viewport
    bool cameraInEffect = false;                 // that viewport lies inside a camera
    bool drawable = false;                       // false while the clip is empty
    // The renderer's clip as last set, kept here so that culling each draw does not ask the
    // renderer for it; clipSet is false until a drawable frame has been made current.
    PixelRect rendererClip;
    bool clipSet = false;
};

struct CameraDrawState {
    int32_t x = 0, y = 0;                      // top-left of the view, window pixels
    int32_t resolution = CAMERA_SCREEN_PIXELS; // of the camera drawing, 1 when none
    const void* camera = nullptr;              // the camera drawing, or null
};

enum DrawFrameKind : int32_t {
    FRAME_VIEWPORT = 0,
    FRAME_CAMERA = 1,
};

struct DrawFrame {
    int32_t kind = FRAME_VIEWPORT;
    const void* rect = nullptr; // the viewport rectangle this frame draws (its identity)
    FrameEdges edges;           // its resolved edges at push time
    FrameEdges clip;            // computed at push time: left, top, right, bottom
    FrameEdges area;
    bool cameraInEffect = false;
};

struct DrawFrameStack {
    std::vector<DrawFrame> list;    // every frame pushed since the frame began
    int32_t open[kMaxOpenFrames]{}; // indices into list, outermost first
    int32_t depth = 0;
    int32_t cameraIndex = -1; // list index of the open camera frame, -1 when none
};

// Start of a drawing frame: no camera, empty frame list, nothing open.
void beginDrawFrame();

// Opens a viewport frame for a rectangle whose edges the caller has resolved. Sets the
// screen's clip, area and drawable flag and, when the clip is not empty, the renderer's.
void pushViewport(const void* rect, FrameEdges edges);
// Closes the innermost frame, which must be the viewport of rect.
void popViewport(const void* rect);
void pushCamera();
void popCamera();
// Makes the innermost open viewport current again after drawing in nested ones.
void reapplyViewport();

// The mouse in game pixels relative to where rect was drawn last frame, when it lies
// inside that viewport's clip (edges included).
bool hitTestViewport(const void* rect, int32_t mouseX, int32_t mouseY, int32_t& x, int32_t& y);

// v reduced to a multiple of m, the remainder taking the sign of v.
inline int32_t snapToMultiple(int32_t v, int32_t m) {
    return v - v % m;
}

} // namespace qm
