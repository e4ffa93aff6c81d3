// Tilesets: static and animated tiles, solidity, finishing, frame queries, and the
// "animation" element scripts change a tile's animation through.
#include "gfx/tileset.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "defs/objects_fixture.h"
#include "gfx/animation_lua.h"
#include "gfx/screen.h"
#include "gfx/window.h"
#include "script/element.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// Fixture that writes the three test pictures before each test and finds tiles by name in a
// tileset that has been read.
class TilesetTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        // Widths and heights of 20 and 33 show how a tile's extent in tiles rounds up.
        png("wide.png", 20, 16, kRed);
        png("small.png", 16, 16, kGreen);
        png("tall.png", 8, 33, kBlue);
    }
    Tile& tile(const char* tileset, const char* name) {
        // Looks the tile up by name; the name is printed with the failure if it is absent.
        Tile* found = tilesetFind(definition<Tileset>(tileset), name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
};

TEST_F(TilesetTest, StaticAndAnimatedTilesAreFinished) {
    // read gives nullopt when the definitions parse and finish without a fault.
    ASSERT_EQ(read(fixture("tileset.txt")), std::nullopt);
    Tileset& tileset = definition<Tileset>("GROUND");
    EXPECT_EQ(tileset.defaultSolidity, SOLIDITY_LIQUID);
    ASSERT_EQ(tileset.tiles.size(), 5u);

    // A 20 by 16 image covers 2 by 1 tiles; every static tile has its frame.
    const Tile& wide = tile("GROUND", "WIDE");
    EXPECT_EQ(wide.kind, TILE_STATIC);
    // Extents round up: 20 wide gives 2 tiles and 16 high gives 1; TALL's 8 wide gives 1 and 33
    // high gives 3.
    EXPECT_EQ(wide.width, 2);
    EXPECT_EQ(wide.height, 1);
    EXPECT_EQ(wide.textureWidth, 20);
    EXPECT_EQ(wide.solidity, SOLIDITY_SOLID);
    const Tile& tall = tile("GROUND", "TALL");
    EXPECT_EQ(tall.width, 1);
    EXPECT_EQ(tall.height, 3);
    EXPECT_EQ(tall.solidity, SOLIDITY_LIQUID);
    // Only three frames exist for the five tiles; those not drawn from a picture of their own add
    // none.
    ASSERT_EQ(tileset.textures->frames.size(), 3u);
    // Frame numbers are signed, hence the cast before indexing the vector.
    EXPECT_EQ(tileset.textures->frames[static_cast<std::size_t>(tall.frame)].height, 33);

    // An animated tile is as large as the first tile it shows; its elements are resolved.
    const Tile& flicker = tile("GROUND", "FLICKER");
    EXPECT_EQ(flicker.kind, TILE_ANIMATED);
    // FLICKER's 1 x 3 extent is TALL's, the first tile its sequence shows.
    EXPECT_EQ(flicker.width, 1);
    EXPECT_EQ(flicker.height, 3);
    EXPECT_EQ(flicker.solidity, SOLIDITY_PLATFORM);
    ASSERT_EQ(flicker.sequence->elements.size(), 2u);
    EXPECT_EQ(flicker.sequence->elements[0].value, 2);
    EXPECT_EQ(flicker.sequence->elements[1].value, 0);
    // The total is the sum of the durations, 3 + 2, as the next test's frame run shows.
    EXPECT_EQ(flicker.sequence->total, 5);

    // A tile mentioned only with SOLIDITY stays of kind 0: asking for its frame is fatal.
    Tile& ghost = tile("GROUND", "GHOST");
    EXPECT_EQ(ghost.kind, TILE_UNSET);
    EXPECT_EQ(ghost.solidity, SOLIDITY_SOLID);
    AnimationState state;
    // Even with a default state, a frame query on a tile of unset kind is fatal.
    EXPECT_TRUE(captureFatal([&] { tileFrameQuery(ghost, state, false); }));
    EXPECT_EQ(tilesetFind(tileset, "NONE"), nullptr);

    // With only a default solidity the texture set is empty.
    const Tileset& empty = definition<Tileset>("EMPTY");
    EXPECT_TRUE(empty.tiles.empty());
    EXPECT_TRUE(empty.textures->frames.empty());
    // EMPTY gives no DEFAULT_SOLIDITY check beyond this: with no tiles there is nothing to load.
    EXPECT_EQ(empty.defaultSolidity, SOLIDITY_NONSOLID);
}

TEST_F(TilesetTest, FrameQueriesAdvanceOrPlaceTheState) {
    ASSERT_EQ(read(fixture("tileset.txt")), std::nullopt);
    const Tileset& tileset = definition<Tileset>("GROUND");
    const Tile& wide = tile("GROUND", "WIDE");
    const Tile& tall = tile("GROUND", "TALL");
    const Tile& flicker = tile("GROUND", "FLICKER");
    AnimationState state;
    bool isStatic = false;
    // A static tile returns its own frame and leaves the state alone, so position stays 0.
    TileFrame frame = tileFrameQuery(wide, state, false, &isStatic);
    EXPECT_TRUE(isStatic);
    EXPECT_EQ(frame.textures, tileset.textures.get());
    EXPECT_EQ(frame.frame, wide.frame);
    EXPECT_EQ(state.position, 0);

    // TALL for 3 updates, WIDE for 2, then TALL again.
    std::vector<int32_t> frames;
    // Each query with false steps the state one tick; after five ticks the sequence wraps and TALL
    // shows again.
    for (int i = 0; i < 6; ++i)
        frames.push_back(tileFrameQuery(flicker, state, false, &isStatic).frame);
    EXPECT_FALSE(isStatic);
    EXPECT_EQ(frames, (std::vector<int32_t>{tall.frame, tall.frame, tall.frame, wide.frame,
                                            wide.frame, tall.frame}));
    // With true the state is placed at the given position instead of stepped; position 4 falls in
    // WIDE's two ticks after TALL's three, element index 1.
    state.position = 4;
    EXPECT_EQ(tileFrameQuery(flicker, state, true).frame, wide.frame);
    EXPECT_EQ(state.index, 1);
}

TEST_F(TilesetTest, Faults) {
    struct Case {
        const char* rule;
        const char* text;
        const char* message;
    };
    // Each case is a whole definitions text. Sequence faults name the group's line first, then
    // "at" the line of the offending element with the tile's name; for the large durations
    // 2147483646 + 2 passes the signed 32-bit range at the second element.
    const Case cases[] = {
        {"a sequence naming an animated tile",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: 1\n    C:\n        B: 1\n",
         "t.txt,2: T: Tile B used in sequence of tileset T not static\n  at t.txt,7: C\n"},
        {"a sequence naming a tile of kind 0",
         "TILESET OBJECT\n[T]\n    A:\n        SOLIDITY: SOLID\n    B:\n        A: 1\n",
         "t.txt,2: T: Tile A used in sequence of tileset T not static\n  at t.txt,6: B\n"},
        {"a sequence naming no tile", "TILESET OBJECT\n[T]\n    B:\n        Z: 1\n",
         "t.txt,2: T: Sequence element Z not found in tileset T\n  at t.txt,4: B\n"},
        {"REPEAT before the last element",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: REPEAT\n        A: 2\n",
         "t.txt,2: T: Sequence has unreachable elements \n  at t.txt,5: B\n"},
        {"durations too large",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: 2147483646\n        A: 2\n",
         "t.txt,2: T: Sequence durations too large\n  at t.txt,6: B\n"},
        {"a zero duration", "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: 0\n",
         "t.txt,5: T: Duration not positive\n"},
        {"an element without duration",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n"
         "        A: 1\n        A\n",
         "t.txt,6: T: Missing property\n"},
        {"an unknown solidity", "TILESET OBJECT\n[T]\n    A:\n        SOLIDITY: HARD\n",
         "t.txt,4: T: Failed to interpret HARD as solidity\n"},
        {"a second default solidity",
         "TILESET OBJECT\n[T]\n    DEFAULT_SOLIDITY: SOLID\n    DEFAULT_SOLIDITY: LIQUID\n",
         "t.txt,4: T: Overwriting existing value\n"},
        {"a second tile solidity",
         "TILESET OBJECT\n[T]\n    A:\n        SOLIDITY: SOLID\n        SOLIDITY: SOLID\n",
         "t.txt,5: T: Overwriting existing value\n"},
        {"a second texture path",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    A:\n        TEXTURE_PATH: small.png\n",
         "t.txt,5: T: Overwriting existing value\n"},
        {"another child of a static tile",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    A:\n        B: 1\n",
         "t.txt,5: T: Failed to interpret B\n"},
    };
    // SCOPED_TRACE puts the rule into any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // read returns the fault text, or nullopt when there is none.
        EXPECT_EQ(read(c.text), c.message);
    }
    // An image that cannot be loaded is reported with the image loader's words.
    std::optional<std::string> fault = read("TILESET OBJECT\n[T]\n    A: absent.png\n");
    ASSERT_TRUE(fault);
    // rfind from position 0 tests only the prefix, since the loader's own words follow.
    EXPECT_EQ(fault->rfind("t.txt,2: T: Couldn't open ", 0), 0u) << *fault;
    // It is found as the group is finished: the line naming the image follows.
    EXPECT_TRUE(fault->ends_with(".png\n  at t.txt,3: A\n")) << *fault;
}

// ---------------------------------------------------------------------------------------
// Sheets: cells cut from one picture by CELL_SIZE, MARGIN and SPACING.

constexpr uint32_t kMagenta = 0xFFFF00FF;
// Sheet geometry in pixels: cells 4 wide, a margin of 1 around the grid and spacing of 2 between
// cells.
constexpr int kCellSide = 4;
constexpr int kMargin = 1;
constexpr int kSpacing = 2;
constexpr uint32_t kCellColors[] = {kRed, kGreen, kBlue, kWhite}; // cells 0 to 3

// The color of sheet pixel (x, y): a cell's own inside the 2 x 2 grid of cells, magenta on
// margins, spacing and the stray column at the right.
uint32_t sheetPixel(int x, int y) {
    // A cell plus its spacing spans step = 6; x 7 gives cx 6, offset 0 in column 1, while x 5
    // gives offset 4, which is spacing.
    const int step = kCellSide + kSpacing;
    const int cx = x - kMargin, cy = y - kMargin;
    if (cx < 0 || cy < 0 || cx % step >= kCellSide || cy % step >= kCellSide) return kMagenta;
    const int column = cx / step, row = cy / step;
    // Columns and rows past the 2 x 2 grid, such as the stray column, are magenta.
    if (column > 1 || row > 1) return kMagenta;
    // Cells are numbered row by row, so (1, 1) is cell 3.
    return kCellColors[row * 2 + column];
}

class SheetTest : public TilesetTest {
  protected:
    void SetUp() override {
        TilesetTest::SetUp();
        // One stray column past the last cell, too narrow for a third.
        const int w = 2 * kMargin + 2 * kCellSide + kSpacing + 1;
        // Width is 13, 1 + 4 + 2 + 4 + 1 plus the stray column, so a third column would start at x
        // 13, past the picture; height 12 has no stray row.
        const int h = 2 * kMargin + 2 * kCellSide + kSpacing;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(sheetPixel(x, y));
        writePng("sheet.png", w, h, pixels);
    }
    void TearDown() override {
        // Resets the packing switch these tests flip before the base fixture tears down the shared
        // graphics state.
        graphicsState().atlas.disabled = false;
        TilesetTest::TearDown();
    }
    // Draws the tile's frame at the window's corner: every game pixel of it (3 x 3 window
    // pixels) of a side x side picture must show color, and nothing must be drawn right of
    // or below it.
    void expectDrawn(const Tile& tile, uint32_t color, int side = kCellSide) {
        // Each call clears and pushes its own full viewport, so draws of earlier tiles don't leak
        // into the checks.
        clear();
        pushViewport(this, FrameEdges{0, 0, 768, 672});
        drawTextureFrame(TextureRef{tile.tileset->textures.get(), tile.frame, 0}, nullptr, 0, 0,
                         1.0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                EXPECT_EQ(pixelAt(3 * x + 1, 3 * y + 1), color) << tile.name << " " << x << y;
        // The first pixels past the picture on the right and below must be black, so no magenta
        // from margin or spacing is drawn with the cell.
        EXPECT_EQ(pixelAt(3 * side + 1, 1), kBlack) << tile.name;
        EXPECT_EQ(pixelAt(1, 3 * side + 1), kBlack) << tile.name;
        popViewport(this);
    }
};

TEST_F(SheetTest, CellsAreTilesByNumberAndByTheAuthorsNames) {
    // Runs once with atlas packing and once with a texture per picture; both paths must cut the
    // same cells.
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed" : "a texture per picture");
        graphicsState().atlas.disabled = !packed;
        ASSERT_EQ(read("TILESET OBJECT\n[S]\n    SHEET: sheet.png\n    CELL_SIZE: (4x4)\n"
                       "    MARGIN: 1\n    SPACING: 2\n"
                       "    WATER:\n        CELL: (1,1)\n        SOLIDITY: LIQUID\n"
                       "    ROCK:\n        CELL: 1\n"
                       "    2:\n        SOLIDITY: SOLID\n"
                       "    BLINK:\n        2: 2\n        WATER: 3\n"
                       "    LONE: small.png\n"),
                  std::nullopt);
        Tileset& tileset = definition<Tileset>("S");
        // Two columns fit the 13-pixel width and two rows the 12-pixel height, so cells 0 to 3 are
        // named by number and 4 is not.
        EXPECT_EQ(tileset.sheet.columns, 2);
        EXPECT_EQ(tileset.sheet.cells, 4);
        EXPECT_EQ(tilesetFind(tileset, "4"), nullptr);
        for (int cell = 0; cell < 4; ++cell) {
            const Tile& numbered = tile("S", std::to_string(cell).c_str());
            EXPECT_EQ(numbered.kind, TILE_STATIC);
            EXPECT_EQ(numbered.width, 1);
            expectDrawn(numbered, kCellColors[cell]);
        }
        // WATER names cell (1, 1), which is cell 3; ROCK names cell 1 by number.
        expectDrawn(tile("S", "WATER"), kCellColors[3]);
        expectDrawn(tile("S", "ROCK"), kCellColors[1]);
        EXPECT_EQ(tile("S", "WATER").solidity, SOLIDITY_LIQUID);
        EXPECT_EQ(tile("S", "2").solidity, SOLIDITY_SOLID);
        // This tileset sets no DEFAULT_SOLIDITY, so cell 0 is NONSOLID, like EMPTY's default.
        EXPECT_EQ(tile("S", "0").solidity, SOLIDITY_NONSOLID);
        // The sheet is one texture: every cell is cut from the same one, and a tile with a
        // picture of its own still has its frame beside them.
        SDL_Texture* sheet = tileset.textures->frames[0].texture;
        for (int cell = 1; cell < 4; ++cell)
            EXPECT_EQ(tileset.textures->frames[static_cast<std::size_t>(cell)].texture, sheet);
        // LONE's own picture is 16 x 16, so the check spans 16 game pixels.
        expectDrawn(tile("S", "LONE"), kGreen, 16);
        // An animation of cells shows cell 2 for two updates, then cell 3.
        AnimationState state;
        const Tile& blink = tile("S", "BLINK");
        std::vector<int32_t> frames;
        // BLINK shows cell 2 for two ticks, then WATER, which is cell 3.
        for (int i = 0; i < 3; ++i)
            frames.push_back(tileFrameQuery(blink, state, false).frame);
        EXPECT_EQ(frames, (std::vector<int32_t>{tile("S", "2").frame, tile("S", "2").frame,
                                                tile("S", "WATER").frame}));
    }
}

TEST_F(SheetTest, Faults) {
    struct Case {
        const char* rule;
        const char* text;
        const char* message;
    };
    // Sheet faults report the group's line and, where a tile is at fault, "at" the line of its
    // CELL element.
    const Case cases[] = {
        {"a sheet without a cell size", "TILESET OBJECT\n[S]\n    SHEET: sheet.png\n",
         "t.txt,2: S: Missing essential information for CELL_SIZE\n"},
        {"a cell past the last",
         "TILESET OBJECT\n[S]\n    SHEET: sheet.png\n    CELL_SIZE: (4x4)\n"
         "    MARGIN: 1\n    SPACING: 2\n    A:\n        CELL: 4\n",
         "t.txt,2: S: Cell of tile A outside the 4 cells of tileset S\n  at t.txt,8: A\n"},
        {"a column past the last",
         "TILESET OBJECT\n[S]\n    SHEET: sheet.png\n    CELL_SIZE: (4x4)\n"
         "    MARGIN: 1\n    SPACING: 2\n    A:\n        CELL: (2,0)\n",
         "t.txt,2: S: Cell of tile A outside the 4 cells of tileset S\n  at t.txt,8: A\n"},
        {"a cell without a sheet", "TILESET OBJECT\n[S]\n    A:\n        CELL: 0\n",
         "t.txt,2: S: Tile A in tileset S names a cell without a SHEET\n  at t.txt,4: A\n"},
        {"a negative margin", "TILESET OBJECT\n[S]\n    MARGIN: -1\n",
         "t.txt,3: S: Failed to interpret -1 as MARGIN\n"},
        {"a negative cell", "TILESET OBJECT\n[S]\n    A:\n        CELL: -2\n",
         "t.txt,4: S: Failed to interpret -2 as cell\n"},
        {"a second picture for a cell",
         "TILESET OBJECT\n[S]\n    A:\n        CELL: 1\n        TEXTURE_PATH: small.png\n",
         "t.txt,5: S: Overwriting existing value\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(read(c.text), c.message);
    }
}

// ---------------------------------------------------------------------------------------
// The "animation" element, as a canvas tile shows it: a change places the state at once.

struct TileAnimation {
    // The tile whose sequence the state runs through.
    const Tile* tile;
    AnimationState state;
    // Binds the state to the callback and its owner for the script element.
    AnimationBinding binding;
    int element = -2;
    // Counts callbacks, so tests can tell which writes reached the tile.
    int changes = 0;
};

// Callback the element makes after a script changes frame or speed; it places the state with true,
// so the tile shows the new position at once, and counts the call.
void placeTileAnimation(void* owner) {
    auto* animation = static_cast<TileAnimation*>(owner);
    ++animation->changes;
    tileFrameQuery(*animation->tile, animation->state, true);
}

class AnimationElementTest : public TilesetTest {
  protected:
    void SetUp() override {
        TilesetTest::SetUp();
        ASSERT_EQ(read(fixture("tileset.txt")), std::nullopt);
        animation_.tile = &tile("GROUND", "FLICKER");
        // The binding gives the element the state it reads and writes, the callback, and the owner
        // that callback receives.
        animation_.binding = {&animation_.state, placeTileAnimation, &animation_};
        // Pushes the element for the binding and stores it as the Lua global anim.
        pushCachedElement(L, animation_.element, kAnimationType, &animation_.binding);
        lua_setglobal(L, "anim");
    }
    void TearDown() override {
        // Marks the element stale before animation_ is destroyed with the fixture, so no script
        // can reach it afterwards.
        staleCachedElement(L, animation_.element);
        TilesetTest::TearDown();
    }
    TileAnimation animation_;
};

TEST_F(AnimationElementTest, FrameAndSpeedReadAndWrite) {
    run("fresh = anim.frame; speed = anim.speed");
    // A fresh state reads as frame 1 at speed 1.
    EXPECT_EQ(global("fresh"), "1");
    EXPECT_EQ(global("speed"), "1");
    // The sequence totals 5: frame 0 is its last tick, 7 wraps to 2 and -1 counts back.
    run("anim.frame = 0; a = anim.frame; anim.frame = 7; b = anim.frame; anim.frame = -1; "
        "c = anim.frame");
    // Frame writes wrap by the total of 5: 0 reads as 5, 7 as 2 and -1 as 4.
    EXPECT_EQ(global("a"), "5");
    EXPECT_EQ(global("b"), "2");
    EXPECT_EQ(global("c"), "4");
    // Frame 4 lies in WIDE's element, index 1.
    EXPECT_EQ(animation_.state.index, 1);
    run("anim.speed = -2.5; s = anim.speed");
    EXPECT_EQ(global("s"), "-2.5");
    EXPECT_EQ(animation_.state.speed, -2.5);
    // Three frame writes and one speed write call back; reads don't.
    EXPECT_EQ(animation_.changes, 4);
}

TEST_F(AnimationElementTest, MisuseAndStaleness) {
    run("ok1, e1 = pcall(function() return anim.position end)\n"
        "ok2, e2 = pcall(function() anim.position = 1 end)\n"
        "ok3, e3 = pcall(function() anim.frame = 'x' end)\n"
        "t = EType(anim)");
    // Unknown fields and wrong value types raise Lua argument errors naming the metamethod.
    EXPECT_EQ(error("e1"), "bad argument #2 to '__index' (Invalid field)");
    EXPECT_EQ(error("e2"), "bad argument #2 to '__newindex' (Invalid field)");
    EXPECT_EQ(error("e3"), "bad argument #3 to '__newindex' (number expected, got string)");
    EXPECT_EQ(global("t"), "animation");
    // Neither the reads nor the failed writes reached the callback.
    EXPECT_EQ(animation_.changes, 0);
    staleCachedElement(L, animation_.element);
    run("ok4, e4 = pcall(function() return anim.frame end)\n"
        "ok5, e5 = pcall(function() anim.speed = 2 end)");
    // Once stale, each access fails on argument 1, the element itself.
    EXPECT_EQ(error("e4"), "bad argument #1 to '__index' (Stale animation)");
    EXPECT_EQ(error("e5"), "bad argument #1 to '__newindex' (Stale animation)");
}

} // namespace
} // namespace qm::test
