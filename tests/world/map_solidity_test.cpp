// The solidity table of a map: the strongest tile over each cell, on the layers that move
// with the world only, with tiles' sizes and turns, animated tiles by their own solidity,
// and made again when the canvas changes or the map is resized.
#include "world/map_solidity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/canvas_fixture.h"
#include "gfx/tileset.h"

namespace qm::test {
namespace {

// FLASH shows WALL most of the time, but is LIQUID itself.
constexpr const char* kSolidTiles = "TILESET OBJECT\n"
                                    "[S]\n"
                                    "    WALL: red.png\n    WALL:\n        SOLIDITY: SOLID\n"
                                    "    LEDGE: red.png\n    LEDGE:\n        SOLIDITY: PLATFORM\n"
                                    "    POOL: red.png\n    POOL:\n        SOLIDITY: LIQUID\n"
                                    "    AIR: red.png\n    AIR:\n        SOLIDITY: NONSOLID\n"
                                    "    LONG: wide.png\n    LONG:\n        SOLIDITY: PLATFORM\n"
                                    "    FLASH:\n        WALL: 5\n        POOL: 1\n"
                                    "        SOLIDITY: LIQUID\n";

// One character per cell: '#' SOLID, '=' PLATFORM, '~' LIQUID, '.' nothing or NONSOLID.
std::vector<std::string> rowsOf(const MapSolidity& solidity) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < solidity.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < solidity.width; ++x) {
            switch (solidity.cells[static_cast<std::size_t>(y * solidity.width + x)]) {
            case SOLIDITY_SOLID:
                row += '#';
                break;
            case SOLIDITY_PLATFORM:
                row += '=';
                break;
            case SOLIDITY_LIQUID:
                row += '~';
                break;
            default:
                row += '.';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

class MapSolidityTest : public CanvasTest {
  protected:
    void SetUp() override {
        CanvasTest::SetUp();
        ASSERT_EQ(read(kSolidTiles), std::nullopt);
        registerRead();
    }
};

TEST_F(MapSolidityTest, EachCellTakesTheStrongestTileOfTheLayersMovingWithTheWorld) {
    // Row 0: WALL over POOL, LEDGE over POOL, AIR under LEDGE, FLASH alone, a WALL on the
    // slow layer only. LONG is 3 x 1 tiles: along row 1 from column 3 (the last cell
    // beyond the map), and turned a quarter down column 0 from row 2.
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n"
                                     "        S WALL: (0,0,0) (5,0,1)\n"
                                     "        S POOL: (0,0,-1) (1,0,0)\n"
                                     "        S LEDGE: (1,0,-1) (2,0,0)\n"
                                     "        S AIR: (2,0,-1)\n"
                                     "        S FLASH: (4,0,0)\n"
                                     "        S LONG: (4,1,0) (0,2,0,QR)\n"
                                     "    LAYERS:\n"
                                     "        FAR:\n"
                                     "            Z: 1\n"
                                     "            PARALLAX_SPEED: 50\n"),
              std::nullopt);
    MapSolidity solidity;
    mapSolidityRefresh(solidity, *canvas_, 6, 4);
    EXPECT_EQ(rowsOf(solidity), (std::vector<std::string>{"#==.~.", "....==", "=.....", "=....."}));
}

TEST_F(MapSolidityTest, ChangesOfTheCanvasAndOfTheMapsSizeAreSeen) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n        S WALL: (0,0,0)\n"), std::nullopt);
    MapSolidity solidity;
    mapSolidityRefresh(solidity, *canvas_, 3, 2);
    EXPECT_EQ(rowsOf(solidity), (std::vector<std::string>{"#..", "..."}));
    // A tile placed while the map is unseen (no grid): the table is made again.
    placeTile(*canvas_, findOrAddKind(*canvas_, "S LEDGE"), 2, 1, nullptr, nullptr, 0, 0);
    mapSolidityRefresh(solidity, *canvas_, 3, 2);
    EXPECT_EQ(rowsOf(solidity), (std::vector<std::string>{"#..", "..="}));
    // Its layer slowed down: it no longer counts.
    setLayerParallax(*canvas_, findLayerByZ(*canvas_, 0), 50);
    mapSolidityRefresh(solidity, *canvas_, 3, 2);
    EXPECT_EQ(rowsOf(solidity), (std::vector<std::string>{"...", "..."}));
    setLayerParallax(*canvas_, findLayerByZ(*canvas_, 0), 100);
    // The map resized: the cells follow its new size.
    mapSolidityRefresh(solidity, *canvas_, 2, 3);
    EXPECT_EQ(rowsOf(solidity), (std::vector<std::string>{"#.", "..", ".."}));
}

} // namespace
} // namespace qm::test
