// Tilesets: static and animated tiles, solidity, finishing, frame queries, and the
// "animation" element scripts change a tile's animation through.
#include "gfx/tileset.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "defs/objects_fixture.h"
#include "gfx/animation_lua.h"
#include "script/element.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

class TilesetTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        png("wide.png", 20, 16, kRed);
        png("small.png", 16, 16, kGreen);
        png("tall.png", 8, 33, kBlue);
    }
    Tile& tile(const char* tileset, const char* name) {
        Tile* found = tilesetFind(definition<Tileset>(tileset), name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
};

TEST_F(TilesetTest, StaticAndAnimatedTilesAreFinished) {
    ASSERT_EQ(read(fixture("tileset.txt")), std::nullopt);
    Tileset& tileset = definition<Tileset>("GROUND");
    EXPECT_EQ(tileset.defaultSolidity, SOLIDITY_LIQUID);
    ASSERT_EQ(tileset.tiles.size(), 5u);

    // A 20 by 16 image covers 2 by 1 tiles; every static tile has its frame.
    const Tile& wide = tile("GROUND", "WIDE");
    EXPECT_EQ(wide.kind, TILE_STATIC);
    EXPECT_EQ(wide.width, 2);
    EXPECT_EQ(wide.height, 1);
    EXPECT_EQ(wide.textureWidth, 20);
    EXPECT_EQ(wide.solidity, SOLIDITY_SOLID);
    const Tile& tall = tile("GROUND", "TALL");
    EXPECT_EQ(tall.width, 1);
    EXPECT_EQ(tall.height, 3);
    EXPECT_EQ(tall.solidity, SOLIDITY_LIQUID);
    ASSERT_EQ(tileset.textures->frames.size(), 3u);
    EXPECT_EQ(tileset.textures->frames[static_cast<std::size_t>(tall.frame)].height, 33);

    // An animated tile is as large as the first tile it shows; its elements are resolved.
    const Tile& flicker = tile("GROUND", "FLICKER");
    EXPECT_EQ(flicker.kind, TILE_ANIMATED);
    EXPECT_EQ(flicker.width, 1);
    EXPECT_EQ(flicker.height, 3);
    EXPECT_EQ(flicker.solidity, SOLIDITY_PLATFORM);
    ASSERT_EQ(flicker.sequence->elements.size(), 2u);
    EXPECT_EQ(flicker.sequence->elements[0].value, 2);
    EXPECT_EQ(flicker.sequence->elements[1].value, 0);
    EXPECT_EQ(flicker.sequence->total, 5);

    // A tile mentioned only with SOLIDITY stays of kind 0: asking for its frame is fatal.
    Tile& ghost = tile("GROUND", "GHOST");
    EXPECT_EQ(ghost.kind, TILE_UNSET);
    EXPECT_EQ(ghost.solidity, SOLIDITY_SOLID);
    AnimationState state;
    EXPECT_TRUE(captureFatal([&] { tileFrameQuery(ghost, state, false); }));
    EXPECT_EQ(tilesetFind(tileset, "NONE"), nullptr);

    // With only a default solidity the texture set is empty.
    const Tileset& empty = definition<Tileset>("EMPTY");
    EXPECT_TRUE(empty.tiles.empty());
    EXPECT_TRUE(empty.textures->frames.empty());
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
    TileFrame frame = tileFrameQuery(wide, state, false, &isStatic);
    EXPECT_TRUE(isStatic);
    EXPECT_EQ(frame.textures, tileset.textures.get());
    EXPECT_EQ(frame.frame, wide.frame);
    EXPECT_EQ(state.position, 0);

    // TALL for 3 updates, WIDE for 2, then TALL again.
    std::vector<int32_t> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(tileFrameQuery(flicker, state, false, &isStatic).frame);
    EXPECT_FALSE(isStatic);
    EXPECT_EQ(frames, (std::vector<int32_t>{tall.frame, tall.frame, tall.frame, wide.frame,
                                            wide.frame, tall.frame}));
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
    const Case cases[] = {
        {"a sequence naming an animated tile",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: 1\n    C:\n        B: 1\n",
         "t.txt,2: T: Tile B used in sequence of tileset T not static\n"},
        {"a sequence naming a tile of kind 0",
         "TILESET OBJECT\n[T]\n    A:\n        SOLIDITY: SOLID\n    B:\n        A: 1\n",
         "t.txt,2: T: Tile A used in sequence of tileset T not static\n"},
        {"a sequence naming no tile", "TILESET OBJECT\n[T]\n    B:\n        Z: 1\n",
         "t.txt,2: T: Sequence element Z not found in tileset T\n"},
        {"REPEAT before the last element",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: REPEAT\n        A: 2\n",
         "t.txt,2: T: Sequence has unreachable elements \n"},
        {"durations too large",
         "TILESET OBJECT\n[T]\n    A: wide.png\n    B:\n        A: 2147483646\n        A: 2\n",
         "t.txt,2: T: Sequence durations too large\n"},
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(read(c.text), c.message);
    }
    // An image that cannot be loaded is reported with the image loader's words.
    std::optional<std::string> fault = read("TILESET OBJECT\n[T]\n    A: absent.png\n");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->rfind("t.txt,2: T: Couldn't open ", 0), 0u) << *fault;
}

// ---------------------------------------------------------------------------------------
// The "animation" element, as a canvas tile shows it: a change places the state at once.

struct TileAnimation {
    const Tile* tile;
    AnimationState state;
    AnimationBinding binding;
    int element = -2;
    int changes = 0;
};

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
        animation_.binding = {&animation_.state, placeTileAnimation, &animation_};
        pushCachedElement(L, animation_.element, kAnimationType, &animation_.binding);
        lua_setglobal(L, "anim");
    }
    void TearDown() override {
        staleCachedElement(L, animation_.element);
        TilesetTest::TearDown();
    }
    TileAnimation animation_;
};

TEST_F(AnimationElementTest, FrameAndSpeedReadAndWrite) {
    run("fresh = anim.frame; speed = anim.speed");
    EXPECT_EQ(global("fresh"), "1");
    EXPECT_EQ(global("speed"), "1");
    // The sequence totals 5: frame 0 is its last tick, 7 wraps to 2 and -1 counts back.
    run("anim.frame = 0; a = anim.frame; anim.frame = 7; b = anim.frame; anim.frame = -1; "
        "c = anim.frame");
    EXPECT_EQ(global("a"), "5");
    EXPECT_EQ(global("b"), "2");
    EXPECT_EQ(global("c"), "4");
    EXPECT_EQ(animation_.state.index, 1);
    run("anim.speed = -2.5; s = anim.speed");
    EXPECT_EQ(global("s"), "-2.5");
    EXPECT_EQ(animation_.state.speed, -2.5);
    EXPECT_EQ(animation_.changes, 4);
}

TEST_F(AnimationElementTest, MisuseAndStaleness) {
    run("ok1, e1 = pcall(function() return anim.position end)\n"
        "ok2, e2 = pcall(function() anim.position = 1 end)\n"
        "ok3, e3 = pcall(function() anim.frame = 'x' end)\n"
        "t = EType(anim)");
    EXPECT_EQ(error("e1"), "bad argument #2 to '__index' (Invalid field)");
    EXPECT_EQ(error("e2"), "bad argument #2 to '__newindex' (Invalid field)");
    EXPECT_EQ(error("e3"), "bad argument #3 to '__newindex' (number expected, got string)");
    EXPECT_EQ(global("t"), "animation");
    EXPECT_EQ(animation_.changes, 0);
    staleCachedElement(L, animation_.element);
    run("ok4, e4 = pcall(function() return anim.frame end)\n"
        "ok5, e5 = pcall(function() anim.speed = 2 end)");
    EXPECT_EQ(error("e4"), "bad argument #1 to '__index' (Stale animation)");
    EXPECT_EQ(error("e5"), "bad argument #1 to '__newindex' (Stale animation)");
}

} // namespace
} // namespace qm::test
