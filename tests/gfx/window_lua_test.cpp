/*
 * Tests the Lua `Window` global against a real window on the dummy display. The fixture starts
 * graphics before the Lua state, so the plan's registrar installs `Window` over an existing
 * window. Scripts read and write `Window` fields. A write records the value in
 * `settings().requested` and sets a bit in `settings().changes`. `applyWindowChanges()` then
 * copies it to `applied` and resizes, repositions or re-icons the window. One test swaps backend
 * function pointers to count window calls, so `TearDown` restores the default backend before
 * shutdown.
 */
#include "gfx/window_lua.h"

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"

#include "gfx/gfx_fixture.h"
#include "gfx/window.h"
#include "script/lua_fixture.h"
#include "script/paths.h"
#include "script/script_state.h"

namespace qm::test {
namespace {

// The only registrar this plan adds, so the tests' Lua state gains the `Window` global on top of
// what `testPlan()` sets up.
constexpr LuaRegistrar kWindowRegistrar[] = {registerWindowGlobal};

// Built once on first call from the shared test plan; each test of the fixture gets the same
// object back.
const LuaSetupPlan& windowPlan() {
    static const LuaSetupPlan plan = [] {
        LuaSetupPlan p = testPlan();
        p.window = kWindowRegistrar;
        return p;
    }();
    return plan;
}

// The Window global over a real window on the dummy display (1024 x 768).
class WindowLuaTest : public LuaTest {
  protected:
    // Graphics start before the Lua setup so the window already exists when the registrars run.
    void SetUp() override {
        graphicsStartup();
        LuaTest::SetUp();
    }
    // Lua goes first, then the backend is reset to its default so replaced functions from one test
    // never reach the next shutdown or test.
    void TearDown() override {
        LuaTest::TearDown();
        graphicsState().backend = WindowBackend{};
        graphicsShutdown();
    }
    const LuaSetupPlan& plan() override { return windowPlan(); }

    WindowSettings& settings() { return graphicsState().settings; }
};

TEST_F(WindowLuaTest, ReadsTheRequestedSettings) {
    run("t, i, w, h, s, l = Window.title, Window.icon, Window.width, Window.height, "
        "Window.scale, Window.letterbox");
    EXPECT_EQ(global("t"), "Quillmere");
    EXPECT_EQ(global("i"), "nil");
    EXPECT_EQ(global("w"), "16");
    EXPECT_EQ(global("h"), "14");
    EXPECT_EQ(global("s"), "3");
    EXPECT_EQ(global("l"), "false");
    run("kind = EType(Window)");
    EXPECT_EQ(global("kind"), "window");
}

// Each write sets its change bit once, however often the key is written. The letterbox is written
// twice and ends false after the `nil`.
TEST_F(WindowLuaTest, WritesAreRequestedAndAppliedOncePerFrame) {
    run("Window.title = 'Demo' Window.width = 20 Window.letterbox = 0 Window.letterbox = nil");
    EXPECT_EQ(settings().requested.title, "Demo");
    EXPECT_EQ(settings().requested.width, 20);
    EXPECT_FALSE(settings().requested.letterbox);
    EXPECT_EQ(settings().changes, WINDOW_TITLE | WINDOW_WIDTH | WINDOW_LETTERBOX);
    // The written width stays requested until the apply step copies it.
    EXPECT_EQ(settings().applied.width, 16); // not before the apply step
    applyWindowChanges();
    EXPECT_EQ(settings().applied.width, 20);
    // With width 20, height 14 and scale 3, the picture is 960 x 672, which is 16 pixels per unit
    // times the scale on each axis.
    EXPECT_EQ(graphicsState().screen.pictureWidth, 960);
    int w = 0, h = 0;
    SDL_GetWindowSize(graphicsState().window, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 672);
}

TEST_F(WindowLuaTest, WritingTheSameWidthCallsNoWindowFunction) {
    // Static because the backend slots take captureless lambdas, which cannot reach a local
    // counter.
    static int calls;
    calls = 0;
    WindowBackend& b = graphicsState().backend;
    b.setSize = [](SDL_Window*, int, int) { ++calls; };
    b.setPosition = [](SDL_Window*, int, int) { ++calls; };
    // The comma expression counts the call, then returns 0 as the fullscreen result.
    b.setFullscreen = [](SDL_Window*, Uint32) { return ++calls, 0; };
    // The first apply does the start-up centring, which would count calls, so the counter is reset
    // after it.
    applyWindowChanges(); // the start-up centring
    calls = 0;
    uint32_t generation = graphicsState().generation;
    run("Window.width = Window.width");
    // Writing a value equal to the current one still marks the change. The apply step then finds
    // nothing to do, calls no window function and leaves the generation alone.
    EXPECT_EQ(settings().changes, WINDOW_WIDTH);
    applyWindowChanges();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(graphicsState().generation, generation);
}

TEST_F(WindowLuaTest, RejectedWritesRaiseAndKeepTheRequestedValue) {
    // A written value is argument 3 of __newindex, a key argument 2 of either metamethod.
    const std::string badValue = "bad argument #3 to '__newindex' ";
    const std::string badKey = "bad argument #2 to '__newindex' ";
    const std::string badRead = "bad argument #2 to '__index' ";
    // SDL_image's own message for the missing icon, asked for directly.
    ASSERT_EQ(IMG_Load(resolvePath("no-such-icon.png").c_str()), nullptr);
    // Built from `SDL_GetError` right after the direct failed load, so the expected text matches
    // whatever SDL_image reports on this system.
    const std::string missingIcon = std::string("Icon load error: ") + SDL_GetError();
    const struct {
        const char* statement;
        std::string message;
    } cases[] = {
        {"Window.scale = 0", badValue + "(Window scale can't be less than one)"},
        {"Window.height = -2", badValue + "(Window height can't be less than one)"},
        {"Window.scale = 4", badValue + "(Window with given scale too large for the display)"},
        {"Window.width = 22", badValue + "(Window with given width too large for the display)"},
        {"Window.width = 2^40", badValue + "(Window with given width too large for the display)"},
        {"Window.width = 1/0", badValue + "(Window with given width too large for the display)"},
        {"Window.height = 1e300",
         badValue + "(Window with given height too large for the display)"},
        {"Window.scale = -1/0", badValue + "(Window scale can't be less than one)"},
        {"Window.width = 0/0", badValue + "(Window width can't be less than one)"},
        {"Window.width = 'wide'", badValue + "(number expected, got string)"},
        {"Window.size = 3", badKey + "(Invalid index)"},
        {"local x = Window.Title", badRead + "(Invalid index)"},
        {"local x = Window[1]", badRead + "(Invalid index)"},
        {"Window.icon = 5", badValue + "(string or nil)"},
        {"Window.icon = 'no-such-icon.png'", missingIcon},
        {"Window.title = {}", badValue + "(string expected, got table)"},
    };
    // Each statement must raise. Only the text after the chunk position is compared.
    for (const auto& c : cases) {
        std::string message = attempt(c.statement);
        // Without the chunk's "[string ...]:1: " position.
        std::size_t position = message.find("]:1: ");
        ASSERT_NE(position, std::string::npos) << message;
        // 5 is the length of `]:1: `.
        EXPECT_EQ(message.substr(position + 5), c.message) << c.statement;
    }
    // After every rejected write, the requested values are the defaults read in the first test and
    // no change bit is set.
    EXPECT_EQ(settings().requested.scale, 3);
    EXPECT_EQ(settings().requested.width, 16);
    EXPECT_EQ(settings().requested.height, 14);
    EXPECT_FALSE(settings().requested.icon);
    EXPECT_EQ(settings().changes, 0);
}

TEST_F(WindowLuaTest, IconLoadsFromTheGameFolderAndClearsWithNil) {
    std::string exeDir = platform::executableDirectory();
    // `mkdtemp` replaces the trailing XXXXXX in place. The folder sits under the executable
    // directory so it can be named relative to it.
    std::string dir = exeDir + "qm-icon-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    uint32_t pixel = 0xFFFF0000;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(&pixel, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(IMG_SavePNG(surface, (dir + "/icon.png").c_str()), 0);
    SDL_FreeSurface(surface);
    // Strips the executable-directory prefix, leaving the relative form the commons folder is
    // given in.
    scriptState().folders.commons = dir.substr(exeDir.size());
    run("Window.icon = 'icon.png' got = Window.icon");
    EXPECT_EQ(global("got"), "icon.png");
    ASSERT_TRUE(settings().requested.iconImage);
    EXPECT_EQ(settings().requested.iconImage->w, 1);
    applyWindowChanges();
    // The apply step hands on the same loaded image, so the pointers compare equal.
    EXPECT_EQ(settings().applied.iconImage, settings().requested.iconImage);
    run("Window.icon = nil got = Window.icon");
    EXPECT_EQ(global("got"), "nil");
    EXPECT_FALSE(settings().requested.iconImage);
    // Restores the commons folder and deletes the temporary tree so later tests see neither.
    scriptState().folders.commons.reset();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qm::test
