/*
 * Exercises the viewport frame stack and the window apply step through the shared graphics state
 * the graphics fixture provides. Viewport tests push frames with pushViewport and pushCamera, then
 * read the clip, origin area and drawable flag in graphicsState().screen, and the renderer's own
 * clip rectangle. Hit tests read the rectangles recorded while frames were drawn, which
 * beginDrawFrame drops. The window tests install a backend of logging lambdas, so
 * applyWindowChanges is checked by the exact sequence of window calls it makes; the log is cleared
 * after the start-up apply.
 */
#include "gfx/screen.h"

#include "core/error.h"
#include "gfx/gfx_fixture.h"
#include "gfx/window.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

using ScreenTest = GraphicsTest;

// Reads back the clip rectangle actually set on the renderer, which can differ from
// ScreenState.clip when a frame is not drawable.
SDL_Rect rendererClip() {
    SDL_Rect clip;
    SDL_RenderGetClipRect(graphicsState().renderer, &clip);
    return clip;
}

// Fieldwise equality for whole SDL rectangles; the checks wrap these comparisons in extra
// parentheses so the braced initializer's commas don't split the macro argument.
bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST_F(ScreenTest, NestedViewportsIntersectClipsAndMoveTheOrigin) {
    int outer = 0, inner = 0;
    pushViewport(&outer, FrameEdges{30, 60, 330, 360});
    // Edges are relative to the outer origin (30, 60): left 20, top 80, right 430, bottom 160. The
    // area is 410 x 80 at (20, 80), while the clip is cut to the outer's 30..330, giving 300 x 80
    // at (30, 80).
    pushViewport(&inner, FrameEdges{-10, 20, 400, 100});
    const ScreenState& s = graphicsState().screen;
    EXPECT_EQ(s.clip.x, 30);
    EXPECT_EQ(s.clip.y, 80);
    EXPECT_EQ(s.clip.w, 300);
    EXPECT_EQ(s.clip.h, 80);
    EXPECT_EQ(s.area.x, 20);
    EXPECT_EQ(s.area.y, 80);
    EXPECT_EQ(s.area.w, 410);
    EXPECT_EQ(s.area.h, 80);
    EXPECT_TRUE(s.drawable);
    EXPECT_TRUE((rendererClip() == SDL_Rect{30, 80, 300, 80}));
    popViewport(&inner);
    // With the inner frame popped, reapplying works from the outer frame alone, so its clip top of
    // 60 and origin of 30 return.
    reapplyViewport();
    EXPECT_EQ(s.clip.y, 60);
    EXPECT_EQ(s.area.x, 30);
}

TEST_F(ScreenTest, ViewportOutsideItsParentIsNotDrawableAndKeepsTheRendererClip) {
    int outer = 0, inner = 0;
    pushViewport(&outer, FrameEdges{0, 0, 48, 48});
    // Both frames sit at origin 0, so the inner one lies wholly past the outer's 48 x 48 and the
    // intersection is empty.
    pushViewport(&inner, FrameEdges{100, 100, 148, 148});
    const ScreenState& s = graphicsState().screen;
    EXPECT_FALSE(s.drawable);
    EXPECT_EQ(s.clip.w, 0);
    EXPECT_EQ(s.clip.h, 0);
    // An empty frame leaves the renderer clip at the parent's rectangle rather than setting a
    // zero-sized one.
    EXPECT_TRUE((rendererClip() == SDL_Rect{0, 0, 48, 48}));
}

TEST_F(ScreenTest, CameraFramesShiftTheViewportsInside) {
    GraphicsState& g = graphicsState();
    int screen = 0, world = 0;
    pushViewport(&screen, FrameEdges{0, 0, 768, 672});
    g.camera.x = 100;
    g.camera.y = 50;
    // The camera frame subtracts the camera position from the origin of each viewport pushed
    // inside it.
    pushCamera();
    pushViewport(&world, FrameEdges{0, 0, 2000, 2000});
    EXPECT_TRUE(g.screen.cameraInEffect);
    // Origin 0 minus camera (100, 50) gives (-100, -50); the clip still comes from the 768-wide
    // screen frame.
    EXPECT_EQ(g.screen.area.x, -100);
    EXPECT_EQ(g.screen.area.y, -50);
    EXPECT_EQ(g.screen.clip.x, 0);
    EXPECT_EQ(g.screen.clip.w, 768);
    popViewport(&world);
    popCamera();
    // -1 means no camera frame is open once it is popped.
    EXPECT_EQ(g.frames.cameraIndex, -1);
}

TEST_F(ScreenTest, InfiniteEdgesSaturateInsteadOfWrapping) {
    int outer = 0, inner = 0;
    pushViewport(&outer, FrameEdges{30, 30, 300, 300});
    // Adding the outer origin of 30 to INT32_MAX would overflow; the edges saturate instead, so
    // the clip is just the outer's 30..300, width 270.
    pushViewport(&inner, FrameEdges{INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX});
    const ScreenState& s = graphicsState().screen;
    EXPECT_EQ(s.clip.x, 30);
    EXPECT_EQ(s.clip.w, 270);
    EXPECT_TRUE(s.drawable);
}

TEST_F(ScreenTest, HitTestUsesTheFirstDrawnEntryOfARectangle) {
    int menu = 0;
    // The same owner is drawn twice in one draw frame; only its first rectangle counts for hit
    // testing.
    pushViewport(&menu, FrameEdges{30, 30, 90, 90});
    popViewport(&menu);
    pushViewport(&menu, FrameEdges{300, 300, 400, 400});
    popViewport(&menu);
    int32_t x = -1, y = -1;
    // Local coordinates are game pixels at scale 3: (90 - 30) / 3 = 20 and (36 - 30) / 3 = 2.
    EXPECT_TRUE(hitTestViewport(&menu, 90, 36, x, y)); // right edge included
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 2);
    EXPECT_FALSE(hitTestViewport(&menu, 350, 350, x, y));
    int other = 0;
    // An owner never drawn this frame has no rectangle.
    EXPECT_FALSE(hitTestViewport(&other, 40, 40, x, y));
    beginDrawFrame();
    EXPECT_FALSE(hitTestViewport(&menu, 40, 40, x, y));
}

TEST_F(ScreenTest, FrameStackMisuseIsFatal) {
    struct {
        const char* what;
        std::function<void()> work;
    } const cases[] = {
        {"pop on empty stack", [] { popViewport(nullptr); }},
        {"pop of another rectangle",
         [] {
             int a = 0, b = 0;
             pushViewport(&a, FrameEdges{0, 0, 1, 1});
             popViewport(&b);
         }},
        {"eleven open frames",
         [] {
             int a = 0;
             for (int i = 0; i < 11; ++i)
                 pushViewport(&a, FrameEdges{0, 0, 1, 1});
         }},
        {"reapply with only a camera open",
         [] {
             pushCamera();
             reapplyViewport();
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh draw frame, since an earlier case may have ended with
        // frames still open.
        beginDrawFrame();
        EXPECT_TRUE(captureFatal(c.work)) << c.what;
    }
}

// Records the window calls the apply step makes.
struct WindowCalls {
    // Static, so it outlives each test; SetUp clears it.
    static inline std::vector<std::string> log;
    // The size getSize reports, which the letterbox step centres the picture in.
    static inline int fullscreenWidth = 1920, fullscreenHeight = 1080;
    static WindowBackend backend() {
        WindowBackend b;
        b.setTitle = [](SDL_Window*, const char* t) { log.push_back(std::string("title ") + t); };
        b.setIcon = [](SDL_Window*, SDL_Surface*) { log.push_back("icon"); };
        b.setSize = [](SDL_Window*, int w, int h) {
            log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        };
        // Logs every position call as a centring, whatever the coordinates.
        b.setPosition = [](SDL_Window*, int, int) { log.push_back("centre"); };
        b.setFullscreen = [](SDL_Window*, Uint32 flags) {
            log.push_back(flags ? "fullscreen" : "windowed");
            return 0;
        };
        b.getSize = [](SDL_Window*, int* w, int* h) {
            *w = fullscreenWidth;
            *h = fullscreenHeight;
        };
        return b;
    }
};

class WindowApplyTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        graphicsState().backend = WindowCalls::backend();
        // Its centring call happens before the log is cleared, so tests see only the calls their
        // own changes cause.
        applyWindowChanges(); // the start-up re-centring
        WindowCalls::log.clear();
    }
    WindowSettings& settings() { return graphicsState().settings; }
};

TEST_F(WindowApplyTest, UnchangedValuesCallNoWindowFunction) {
    uint32_t generation = graphicsState().generation;
    // Flags set while requested values equal the applied ones must lead to no window call and no
    // new generation, yet the flags are still cleared.
    settings().changes |= WINDOW_WIDTH | WINDOW_SCALE;
    applyWindowChanges();
    EXPECT_TRUE(WindowCalls::log.empty());
    EXPECT_EQ(graphicsState().generation, generation);
    EXPECT_EQ(settings().changes, 0);
}

TEST_F(WindowApplyTest, SizeChangeResizesCentresAndBumpsTheGeneration) {
    uint32_t generation = graphicsState().generation;
    settings().requested.width = 20;
    settings().requested.title = "Game";
    settings().changes |= WINDOW_WIDTH | WINDOW_TITLE;
    applyWindowChanges();
    // The title comes before size and centring; 768 for width 16 and 672 for height 14 show 48
    // window pixels per unit, so width 20 gives 960.
    EXPECT_EQ(WindowCalls::log, (std::vector<std::string>{"title Game", "size 960x672", "centre"}));
    EXPECT_EQ(graphicsState().generation, generation + 1);
    EXPECT_EQ(graphicsState().screen.pictureWidth, 960);
    EXPECT_EQ(settings().applied.width, 20);
}

TEST_F(WindowApplyTest, LetterboxCentresThePictureAndShiftsClips) {
    settings().requested.letterbox = true;
    settings().changes |= WINDOW_LETTERBOX;
    applyWindowChanges();
    const ScreenState& s = graphicsState().screen;
    EXPECT_EQ(WindowCalls::log, (std::vector<std::string>{"fullscreen"}));
    EXPECT_TRUE(s.letterboxed);
    // The picture is centred in 1920 x 1080: (1920 - 768) / 2 = 576 and (1080 - 672) / 2 = 204.
    EXPECT_EQ(s.letterboxX, 576);
    EXPECT_EQ(s.letterboxY, 204);
    int menu = 0;
    pushViewport(&menu, FrameEdges{0, 0, 30, 30});
    // Viewport clip and origin both carry the letterbox offset.
    EXPECT_EQ(s.clip.x, 576);
    EXPECT_EQ(s.clip.y, 204);
    EXPECT_EQ(s.area.x, 576);

    WindowCalls::log.clear();
    settings().requested.letterbox = false;
    settings().changes |= WINDOW_LETTERBOX;
    applyWindowChanges();
    // Leaving fullscreen logs windowed, resize and centre; the next apply centres once more, and
    // the third logs nothing.
    applyWindowChanges(); // nothing changed: the pending second centring
    applyWindowChanges();
    EXPECT_EQ(WindowCalls::log,
              (std::vector<std::string>{"windowed", "size 768x672", "centre", "centre"}));
    EXPECT_FALSE(s.letterboxed);
    EXPECT_EQ(s.letterboxX, 0);
}

TEST_F(WindowApplyTest, SizeValidationNamesTheProblem) {
    // SDL's dummy display is 1024 x 768.
    EXPECT_STREQ(windowSizeProblem(16, 14, 0), "Window %s can't be less than one");
    // Scale 0 and width -1 both count as less than one.
    EXPECT_STREQ(windowSizeProblem(-1, 14, 3), "Window %s can't be less than one");
    // At scale 4 a unit is 64 pixels: 16 x 64 = 1024 fits, but 14 x 64 = 896 passes the display's
    // 768 rows.
    EXPECT_STREQ(windowSizeProblem(16, 14, 4), "Window with given %s too large for the display");
    EXPECT_STREQ(windowSizeProblem(16, 14, 1 << 30),
                 "Window with given %s too large for the display");
    // At scale 3, 21 x 48 = 1008 and 16 x 48 = 768 fit 1024 x 768, while 22 x 48 = 1056 is too
    // wide.
    EXPECT_EQ(windowSizeProblem(21, 16, 3), nullptr);
    EXPECT_STREQ(windowSizeProblem(22, 14, 3), "Window with given %s too large for the display");
}

} // namespace
} // namespace qm::test
