// A game whose map comes from the Tiled editor's JSON: the engine binary on the "cameras"
// fixture. Map M (20 x 12 tiles of 16 pixels, gravity 60 from a map property) has a row of
// tile 0 of an external tileset on row 10, SOLID by the tile's solidity property, and
// camera bounds of the whole map; its
// object layer holds a BOX named "crate" at (32,16), an unnamed tile object of class BOX
// whose bottom edge is at y = 48 (so its top is at 32) and an object of a class that names
// no actor. Falling from rest, a body is at 30 k (k + 1) in 1/60 pixel after k updates
// until it lands; MAIN_MENU launches the game in frame 1.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kActors =
    "ACTOR OBJECT\n"
    "[BOX]\n"
    "    SPRITES:\n        LOOK:\n            PATH: images/red.png\n"
    "            COLLISIONBOX: ((0,0),(16,16))\n"
    "    ANIMATION_SEQUENCES:\n        STILL:\n            LOOK: REPEAT\n"
    "    ACTIONS:\n        STAND:\n            TYPE: IDLE\n"
    "            ANIMATION:\n                STILL: REPEAT\n";

constexpr const char* kTileset =
    "{\"type\":\"tileset\",\"name\":\"ROCKS\",\"tilewidth\":16,\"tileheight\":16,"
    "\"tilecount\":1,\"columns\":0,\"tiles\":[{\"id\":0,\"image\":\"../images/blue.png\","
    "\"imagewidth\":16,\"imageheight\":16,\"properties\":[{\"name\":\"solidity\","
    "\"type\":\"string\",\"value\":\"SOLID\"}]}]}";

std::string mapJson() {
    std::string cells;
    for (int i = 0; i < 20 * 12; ++i)
        cells += std::string(i ? "," : "") + (i / 20 == 10 ? "1" : "0");
    return "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"infinite\":false,\"width\":20,"
           "\"height\":12,\"tilewidth\":16,\"tileheight\":16,"
           "\"properties\":[{\"name\":\"gravity\",\"type\":\"int\",\"value\":60},"
           "{\"name\":\"cameraBounds\",\"type\":\"string\",\"value\":\"((0,0),(20,12))\"}],"
           "\"tilesets\":[{\"firstgid\":1,\"source\":\"../tiles/rocks.tsj\"}],"
           "\"layers\":[{\"type\":\"tilelayer\",\"name\":\"ground\",\"width\":20,"
           "\"height\":12,\"data\":[" +
           cells +
           "]},{\"type\":\"objectgroup\",\"name\":\"things\",\"objects\":["
           "{\"id\":3,\"name\":\"crate\",\"class\":\"BOX\",\"x\":32,\"y\":16,"
           "\"properties\":[{\"name\":\"hp\",\"type\":\"int\",\"value\":5}]},"
           "{\"id\":4,\"name\":\"\",\"type\":\"BOX\",\"gid\":1,\"x\":80,\"y\":48,"
           "\"width\":16,\"height\":16},"
           "{\"id\":5,\"name\":\"tree\",\"class\":\"TREE\",\"x\":0,\"y\":0}]}]}";
}

EngineRun runTiledGame(const std::string& script, int frames) {
    Files files = {
        {"games/g/main.txt", "GAME OBJECT\n[G]\n"
                             "    FILES: actors.txt\n    FILES: maps.txt\n"
                             "    FILES: instances.txt\n    FILES: test.lua\n"
                             "    INIT_SCRIPT: t = 0 if init then init() end\n"
                             "    ACTIVE_SCRIPT: t = t + 1 if active then active() end\n"
                             "    SCREENS:\n        SCREEN1:\n            TRACKS: a\n"},
        {"games/g/actors.txt", kActors},
        {"games/g/maps.txt", "MAP OBJECT\n[M]\n    TILED: maps/m.tmj\n"},
        {"games/g/maps/m.tmj", mapJson()},
        {"games/g/tiles/rocks.tsj", kTileset},
        {"games/g/instances.txt",
         "ACTOR INSTANCE\n[a]\n    INSTANCE_OF: BOX\n    POSITION: (160,0)\n    IN_MAP: M\n"},
        {"games/g/test.lua", script},
    };
    return runEngineBinary(
        "cameras", {"--frames", std::to_string(frames), "--unpaced", "--screenshot", "shot.png"},
        files);
}

TEST(TiledRunTest, ObjectsBecomeInstancesThatLandOnSolidTilesOfTheMap) {
    EngineRun run = runTiledGame(
        "function init() for _, n in ipairs({'a', 'crate', 'TILED_M_4', 'tree'}) do "
        "local i = SearchWorld(n) print(n, i and i.position.x, i and i.position.y) end end\n"
        "function active() if t == 30 then "
        "for _, n in ipairs({'a', 'crate', 'TILED_M_4'}) do local i = SearchWorld(n) "
        "print(n, i.position.y, i.flags) end end end\n",
        31);
    ASSERT_EQ(run.status, 0) << run.err;
    // Row 10's top is at y = 160: each body stands with its bottom edge there.
    const std::string landed = std::to_string((160 - 16) * 60);
    EXPECT_EQ(run.out, "a\t" + std::to_string(160 * 60) +
                           "\t0\n"
                           "crate\t" +
                           std::to_string(32 * 60) + "\t" + std::to_string(16 * 60) +
                           "\n"
                           "TILED_M_4\t" +
                           std::to_string(80 * 60) + "\t" + std::to_string(32 * 60) +
                           "\n"
                           "tree\tnil\tnil\n"
                           "a\t" +
                           landed +
                           "\t1\n"
                           "crate\t" +
                           landed +
                           "\t1\n"
                           "TILED_M_4\t" +
                           landed + "\t1\n");
}

TEST(TiledRunTest, TheMapIsDrawnFromItsTileset) {
    EngineRun run = runTiledGame("", 2);
    ASSERT_EQ(run.status, 0) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    // Scale 3; the map's cameraBounds keep the view's top on the map's top, so row 10 is
    // blue across the window.
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(shot.at(column * 48 + 24, 10 * 48 + 24), 0xFF0000FFu) << column;
}

} // namespace
} // namespace qm::test
