// A sprite given a TILE shows that tileset tile's picture: a cell of a sheet is drawn from
// the sheet's own texture, its rectangle of it.
#include <gtest/gtest.h>

#include <vector>

#include "defs/object_types.h"
#include "defs/objects_fixture.h"
#include "defs/registry.h"
#include "gfx/screen.h"
#include "gfx/tileset.h"
#include "world/actors/actor_definition.h"

namespace qm::test {
namespace {

// The side of one sheet cell in pixels, matching the CELL_SIZE (4x4) given in the tileset text.
constexpr int kSide = 4;

class SheetSpriteTest : public ObjectsTest {
  protected:
    // Writes an 8x4 PNG whose columns 0 to 3 are red and 4 to 7 blue, so cell 0 is red and cell 1
    // blue. It then reads tileset S over it, with BLINK as an animated tile of both cells, and
    // registers S so ACTOR reads can name it.
    void SetUp() override {
        ObjectsTest::SetUp();
        // Two cells side by side: red, then blue.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < 2 * kSide; ++x)
                pixels.push_back(x < kSide ? kRed : kBlue);
        writePng("pair.png", 2 * kSide, kSide, pixels);
        ASSERT_EQ(read("TILESET OBJECT\n[S]\n    SHEET: pair.png\n    CELL_SIZE: (4x4)\n"
                       "    BLINK:\n        0: 1\n        1: 1\n"),
                  std::nullopt);
        registerRead();
    }
};

// TILE: S 1 asks for the blue cell. Its frame is 4x4 and its centre x is 4 / 2 = 2.
TEST_F(SheetSpriteTest, ASpriteOfACellIsDrawnFromTheSheetsTexture) {
    ASSERT_EQ(read("ACTOR OBJECT\n[A]\n    SPRITES:\n        LOOK:\n            TILE: S 1\n"),
              std::nullopt);
    const ActorObject& actor = definition<ActorObject>("A");
    const Sprite& sprite = actor.sprites.at(0);
    const TextureFrame& frame = actor.spriteStore->frames[static_cast<std::size_t>(sprite.frame)];
    EXPECT_EQ(frame.width, kSide);
    EXPECT_EQ(frame.height, kSide);
    EXPECT_EQ(sprite.center.x, kSide / 2);
    ObjectQuery query;
    query.name = "S";
    query.concreteType = CONCRETE_TILESET;
    // Finds S by name and concrete type, to compare the sprite frame's texture with the texture of
    // the sheet's frame 0.
    const auto* sheet = static_cast<const Tileset*>(findObject(query));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(frame.texture, sheet->textures->frames[0].texture);
    // Cell 1 of the sheet, blue, and nothing beside it.
    pushViewport(this, FrameEdges{0, 0, 768, 672});
    // The checks below step three screen pixels per source pixel and sample the second of each
    // three. x = 0 to 3 reads pixels 1, 4, 7 and 10, all blue. Pixel 13 lies past the cell's 12
    // and stays black, so the red cell beside it in the sheet texture is not drawn.
    clear();
    // Draws the sprite's frame from the actor's sprite store at the viewport's corner.
    drawTextureFrame(TextureRef{actor.spriteStore.get(), sprite.frame, 0}, nullptr, 0, 0, 1.0);
    for (int x = 0; x < kSide; ++x)
        EXPECT_EQ(pixelAt(3 * x + 1, 1), kBlue) << x;
    EXPECT_EQ(pixelAt(3 * kSide + 1, 1), kBlack);
    popViewport(this);
}

TEST_F(SheetSpriteTest, Faults) {
    struct {
        const char* rule;
        const char* tile;
        const char* message;
    } const cases[] = {
        {"an animated tile", "S BLINK",
         "t.txt,2: A: Error with tile name S BLINK: Tile not a picture\n  at t.txt,5: SPRITES\n"},
        {"no such tileset", "Z 1",
         "t.txt,2: A: Error with tile name Z 1: No tileset with given name\n  at t.txt,5: "
         "SPRITES\n"},
        {"no such cell", "S 2",
         "t.txt,2: A: Error with tile name S 2: No tile with given name in tileset\n  at t.txt,5: "
         "SPRITES\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(read(std::string("ACTOR OBJECT\n[A]\n    SPRITES:\n        LOOK:\n"
                                   "            TILE: ") +
                       c.tile + "\n"),
                  c.message);
    }
}

} // namespace
} // namespace qm::test
