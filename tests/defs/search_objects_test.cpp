// SearchObjects and the "element" handles it returns.
#include "defs/search_objects.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "defs/object_element.h"
#include "defs/objects_fixture.h"
#include "defs/registry.h"
#include "menu/menu_definition.h"
#include "script/script_state.h"
#include "world/game_definition.h"

namespace qm::test {
namespace {

class SearchObjectsTest : public ObjectsTest {
  protected:
    // Writes a 16x16 sky.png, then reads and registers global.txt, and then reads and registers
    // game.txt with the flag set to true. Any read returning something other than std::nullopt
    // stops the test at that step.
    void SetUp() override {
        ObjectsTest::SetUp();
        png("sky.png", 16, 16);
        ASSERT_EQ(read(fixture("global.txt")), std::nullopt);
        registerRead();
        ASSERT_EQ(read(fixture("game.txt")), std::nullopt);
        registerRead(true);
    }
    // Runs the code and answers the global "r".
    std::string answer(const std::string& code) {
        // Assigns the expression to the Lua global r, so the result comes back as text through
        // global(). For example, answer("m1.name") yields "M1".
        run("r = " + code);
        return global("r");
    }
};

// Both files define M1, and a lookup by name returns the one whose ORIGIN is game. The same
// element compares equal whether the type string is absent, concrete (MENU OBJECT) or abstract
// only (OBJECTS). A type that doesn't match, or a name that matches nothing, gives nil rather than
// an error.
TEST_F(SearchObjectsTest, ByNameTheGameSetShadowsTheGlobalSet) {
    run("m1 = SearchObjects('M1')");
    EXPECT_EQ(answer("m1.metadata.ORIGIN"), "game");
    EXPECT_EQ(answer("EType(m1)"), "menu object");
    EXPECT_EQ(answer("m1.name"), "M1");
    EXPECT_EQ(answer("SearchObjects('M1', 'MENU OBJECT') == m1"), "true");
    EXPECT_EQ(answer("SearchObjects('M1', 'OBJECTS') == m1"), "true");
    EXPECT_EQ(answer("SearchObjects('M2').name"), "M2");
    EXPECT_EQ(answer("SearchObjects('M2') == m1"), "false");
    EXPECT_EQ(answer("SearchObjects('M1', 'CAMERA')"), "nil");
    EXPECT_EQ(answer("SearchObjects('NOBODY')"), "nil");
    EXPECT_EQ(answer("EType(SearchObjects('C'))"), "camera object");
}

// With a nil name the result is a Lua sequence of every object of the type, global entries first.
// The names string reads M1global M2 M1game M3, so the shadowed global M1 is still listed and is
// counted among the four. A type with no objects, such as FONT, gives a list of length 0.
TEST_F(SearchObjectsTest, WithoutANameEveryObjectOfTheTypeGlobalOnesFirst) {
    run("local list = SearchObjects(nil, 'MENU')\n"
        "names = ''\n"
        "for i, e in ipairs(list) do names = names .. e.name .. (e.metadata and e.metadata.ORIGIN "
        "or '') .. ' ' end\n"
        "count = #list\n"
        "cameras = #SearchObjects(nil, 'CAMERA OBJECT')\n"
        "fonts = #SearchObjects(nil, 'FONT')");
    EXPECT_EQ(global("names"), "M1global M2 M1game M3 ");
    EXPECT_EQ(global("count"), "4");
    EXPECT_EQ(global("cameras"), "1");
    EXPECT_EQ(global("fonts"), "0");
}

TEST_F(SearchObjectsTest, ArgumentErrors) {
    // Each call goes through pcall so that its message lands in a global. Argument 1 must be a
    // string or nil. Argument 2 must parse as an uppercase type string, must not name instances,
    // and must have a concrete part when the name is nil, which includes the call with no
    // arguments at all.
    run("_, e1 = pcall(SearchObjects, 5)\n"
        "_, e2 = pcall(SearchObjects, 'M1', 5)\n"
        "_, e3 = pcall(SearchObjects, 'M1', 'OBJECT MENU')\n"
        "_, e4 = pcall(SearchObjects, nil, 'OBJECT')\n"
        "_, e5 = pcall(SearchObjects, 'M1', 'ACTOR INSTANCE')\n"
        "_, e6 = pcall(SearchObjects)\n"
        "_, e7 = pcall(SearchObjects, {}, 'MENU')\n"
        "_, e8 = pcall(SearchObjects, 'M1', 'menu')");
    EXPECT_EQ(error("e1"), "bad argument #1 to '?' (string or nil expected, got number)");
    EXPECT_EQ(error("e2"), "bad argument #2 to '?' (string or nil expected, got number)");
    EXPECT_EQ(error("e3"), "bad argument #2 to '?' (Excess token MENU)");
    EXPECT_EQ(error("e4"),
              "bad argument #2 to '?' (A type string with a concrete part is required if name "
              "is nil)");
    EXPECT_EQ(error("e5"), "bad argument #2 to '?' (Cannot search for instance)");
    EXPECT_EQ(error("e6"),
              "bad argument #2 to '?' (A type string with a concrete part is required if name "
              "is nil)");
    EXPECT_EQ(error("e7"), "bad argument #1 to '?' (string or nil expected, got table)");
    EXPECT_EQ(error("e8"), "bad argument #2 to '?' (Failed to interpret menu as abstract type)");
}

// The function is found in the stage-function table but not in the base environment. Two tables
// and two field lookups are pushed, hence the pop of four.
TEST_F(SearchObjectsTest, IsAStageFunctionAbsentFromTheBaseEnvironment) {
    const LuaReferences& refs = scriptState().refs;
    refs.baseEnvironment.push(L);
    lua_getfield(L, -1, "SearchObjects");
    EXPECT_TRUE(lua_isnil(L, -1));
    refs.stageFunctions.push(L);
    lua_getfield(L, -1, "SearchObjects");
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 4);
}

// ---------------------------------------------------------------------------------------
// Elements

TEST_F(SearchObjectsTest, ElementFieldsByType) {
    run("g = SearchObjects('G')\n"
        "art = g.art\n"
        "tiles = SearchObjects('TILES').tiles");
    EXPECT_EQ(answer("g.metadata.TAGS[1] .. g.metadata.TAGS[2]"), "ab");
    EXPECT_EQ(answer("EType(art)"), "tileset object");
    EXPECT_EQ(answer("art.name"), "G game art");
    // Reading art twice gives elements that compare equal, unlike the tiles table checked below.
    EXPECT_EQ(answer("art == g.art"), "true");
    EXPECT_EQ(answer("art.tiles.SKY"), "true");
    EXPECT_EQ(answer("art.metadata"), "nil");
    EXPECT_EQ(answer("tiles.GRASS and tiles.WATER and tiles.SKY == nil"), "true");
    // A new table on every read.
    EXPECT_EQ(answer("SearchObjects('TILES').tiles == tiles"), "false");
    EXPECT_EQ(answer("SearchObjects('M2').metadata"), "nil");
    EXPECT_EQ(answer("SearchObjects('TILES').metadata.SEASON"), "spring");
    EXPECT_EQ(answer("SearchObjects('C').metadata.ZOOM"), "2");
    // Fields depend on the object's type: a game element has art, and a tileset element has tiles.
    // A field belonging to another type, or a numeric key, fails with Invalid index.
    run("_, e1 = pcall(function() return g.tiles end)\n"
        "_, e2 = pcall(function() return SearchObjects('TILES').art end)\n"
        "_, e3 = pcall(function() return g[1] end)\n"
        "_, e4 = pcall(function() g.name = 'X' end)");
    EXPECT_EQ(error("e1"), "bad argument #2 to '__index' (Invalid index)");
    EXPECT_EQ(error("e2"), "bad argument #2 to '__index' (Invalid index)");
    EXPECT_EQ(error("e3"), "bad argument #2 to '__index' (Invalid index)");
    // Assigning through an element fails, and the message is the interpreter's own indexing error
    // rather than an __index argument error.
    EXPECT_EQ(error("e4"), "attempt to index global 'g' (a userdata value)");
}

// objectElementData gives the underlying definition pointer only when the stack value is an
// element of the requested concrete type. A wrong type, or a plain string holding the name, gives
// nullptr. The M2 pointer equals what findObject returns for that name.
TEST_F(SearchObjectsTest, EngineFunctionsTakeTheObjectOfTheTypeTheyNeed) {
    run("m2 = SearchObjects('M2'); g = SearchObjects('G')");
    lua_getglobal(L, "m2");
    ObjectQuery m2;
    m2.name = "M2";
    EXPECT_EQ(objectElementData(L, -1, CONCRETE_MENU), findObject(m2));
    EXPECT_EQ(objectElementData(L, -1, CONCRETE_CAMERA), nullptr);
    lua_getglobal(L, "g");
    auto* game = static_cast<GameDefinition*>(objectElementData(L, -1, CONCRETE_GAME));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->name, "G");
    lua_pushstring(L, "M2");
    EXPECT_EQ(objectElementData(L, -1, CONCRETE_MENU), nullptr);
    // Pops m2, g and the pushed string.
    lua_pop(L, 3);
}

// Elements outlive their objects. Once every game object list and the global game list are
// destroyed, reading a field raises Stale element, yet EType still reports the type and
// objectElementData returns nullptr. Later searches see only what remains: M3 is gone, and M1
// falls back to the global one.
TEST_F(SearchObjectsTest, AnElementKeptAfterItsObjectIsGoneIsStale) {
    run("m3 = SearchObjects('M3'); art = SearchObjects('G').art");
    for (uint32_t type = 0; type < kConcreteTypeCount; ++type)
        objectListDestroy(gameObjects(type));
    objectListDestroy(globalObjects(CONCRETE_GAME));
    run("_, e1 = pcall(function() return m3.name end)\n"
        "_, e2 = pcall(function() return art.tiles end)\n"
        "t = EType(m3)");
    EXPECT_EQ(error("e1"), "bad argument #1 to '__index' (Stale element)");
    EXPECT_EQ(error("e2"), "bad argument #1 to '__index' (Stale element)");
    EXPECT_EQ(global("t"), "menu object");
    lua_getglobal(L, "m3");
    EXPECT_EQ(objectElementData(L, -1, CONCRETE_MENU), nullptr);
    lua_pop(L, 1);
    EXPECT_EQ(answer("SearchObjects('M3')"), "nil");
    EXPECT_EQ(answer("SearchObjects('M1').metadata.ORIGIN"), "global");
}

} // namespace
} // namespace qm::test
