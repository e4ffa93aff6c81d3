/*
 * Tests the running game world: the order in which the game's maps and the common maps enter it,
 * how a map builds and drops its grid, and actor placement during play. They also cover MAP
 * property reads, the game's screen slots, and where cameras stand once their actor or menu lets
 * them go. The fixture registers the world and a default camera, each test reads MAP groups into
 * the global or the game set, and launch builds a game from a fresh definition. TearDown releases
 * the read objects before closing the game, then deletes the definition the game was launched
 * from.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "core/arc2.h"
#include "defs/objects_fixture.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "gfx/window.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_hooks.h"
#include "world/cameras/camera_instance.h"
#include "world/game_definition.h"
#include "world/game_instance.h"
#include "world/map_instance.h"
#include "world/world.h"
#include "world/world_maps.h"
#include "world/world_setup.h"
#include "world/world_state.h"

namespace qm::test {
namespace {

constexpr const char* kCamera = "CAMERA OBJECT\n[DEFAULT_CAMERA]\n"
                                "    DEFINITION_EASING:\n        INSTANT\n"
                                "    POSITION_EASING:\n        INSTANT\n"
                                "    POINT_TRACKER: (8 TILES, 7 TILES)\n";

// The djb2 bucket of the name dictionaries, computed here on its own.
int bucketOf(const std::string& name) {
    // Each character is sign-extended before being added to h * 33. The result is read as a signed
    // 32-bit value, and its absolute value is taken modulo 30. "A", for example, gives 5381 * 33 +
    // 65 = 177638, which is bucket 8.
    uint32_t h = 5381;
    for (char c : name)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    int64_t value = static_cast<int32_t>(h);
    return static_cast<int>((value < 0 ? -value : value) % 30);
}

class GameWorldTest : public ObjectsTest {
  protected:
    // The world is registered before the camera text is read, and DEFAULT_CAMERA is registered
    // before any test reads its maps.
    void SetUp() override {
        ObjectsTest::SetUp();
        registerWorld();
        ASSERT_EQ(read(kCamera), std::nullopt);
        registerRead();
    }
    void TearDown() override {
        // Placed instances belong to the world: let go of the read objects before the
        // game's close frees what they point at.
        objects_.reset();
        // gameClose runs only when a test launched a game. definition_ is deleted after it,
        // because the game was launched from that definition.
        if (activeGame()) gameClose(*activeGame());
        delete definition_;
        ObjectsTest::TearDown();
    }
    // Reads MAP groups into the global set (COMMONS's) or the game set.
    void maps(const std::string& groups, bool game) {
        // game set to true registers the maps in the game's set, and false in the global one.
        ASSERT_EQ(read("MAP OBJECT\n" + groups), std::nullopt);
        registerRead(game);
    }
    GameInstance& launch() {
        definition_ = new GameDefinition;
        definition_->name = "G";
        definition_->scripts = containerCreate(kStageDefinitionNames, kStageLuaNames);
        // gameLaunch returns a pointer; each test uses the game it points at.
        return *gameLaunch(*definition_, false);
    }
    std::vector<std::string> worldOrder(const GameInstance& game) {
        // Reads the names in the world's own order, index 0 first.
        std::vector<std::string> names;
        for (int32_t i = 0; i < worldMapCount(game.world); ++i)
            names.push_back(worldMapAt(game.world, i)->data.name);
        return names;
    }
    GameDefinition* definition_ = nullptr;
};

TEST_F(GameWorldTest, CommonsMapsFollowTheGamesOwnWhereTheirBucketsAgree) {
    // Pins the bucket facts the expected order depends on, so a failure here points at the hash
    // rather than at the world.
    ASSERT_EQ(bucketOf("A"), bucketOf("AJ"));
    ASSERT_LT(bucketOf("hero"), bucketOf("enemy"));
    maps("[A]\n    DIMENSIONS: (2x2)\n[hero]\n    DIMENSIONS: (2x2)\n", false);
    maps("[AJ]\n    DIMENSIONS: (2x2)\n[enemy]\n    DIMENSIONS: (2x2)\n", true);
    GameInstance& game = launch();
    // Buckets first ("hero" 5 before "A"/"AJ" 8 before "enemy" 27); inside a bucket the
    // game's map, added first, comes first.
    EXPECT_EQ(worldOrder(game), (std::vector<std::string>{"hero", "AJ", "A", "enemy"}));
    // The game keeps one activity entry per map in the world, four here, each starting at 0.
    EXPECT_EQ(game.activity, std::vector<int32_t>(4, 0));
}

TEST_F(GameWorldTest, AMapNotLookedAtKeepsItsGridFor600UpdatesAndLosesItOnThe601st) {
    maps("[M]\n    DIMENSIONS: (4x4)\n", true);
    MapInstance& map = *worldMapAt(launch().world, 0);
    EXPECT_FALSE(map.grid.built);
    // A look builds the grid of a map that had none.
    mapUpdate(map, kMapLookedAt);
    EXPECT_TRUE(map.grid.built);
    // kMapIdleLimit updates without a look still keep the grid, with idle counting up to the
    // limit. The next update drops the grid and sets idle back to 0.
    for (int i = 0; i < kMapIdleLimit; ++i)
        mapUpdate(map, 0);
    EXPECT_TRUE(map.grid.built);
    EXPECT_EQ(map.idle, kMapIdleLimit);
    mapUpdate(map, 0);
    EXPECT_FALSE(map.grid.built);
    EXPECT_EQ(map.idle, 0);
    // A look resets the count.
    mapUpdate(map, kMapLookedAt);
    // One idle update between two looks leaves idle at 0 again after the second look.
    mapUpdate(map, 0);
    mapUpdate(map, kMapLookedAt);
    EXPECT_EQ(map.idle, 0);
}

TEST_F(GameWorldTest, DrawingAMapWithoutGridUpdatesItOnceMore) {
    maps("[M]\n    DIMENSIONS: (4x4)\n", true);
    MapInstance& map = *worldMapAt(launch().world, 0);
    int updates = 0;
    // The actor hooks are saved and restored at the end, so the no-op hooks used while reading do
    // not leak into later tests.
    const ActorHooks saved = worldState().actors;
    worldState().actors = ActorHooks{[](MapInstance&, ActorInstance&) {}, nullptr};
    ASSERT_EQ(read("ACTOR OBJECT\n[HERO]\n    AI:\n        TYPE: SIMPLE\n"), std::nullopt);
    registerRead(true);
    ASSERT_EQ(read("ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (1,2)\n"
                   "    IN_MAP: M\n"),
              std::nullopt);
    // The update hook is a lambda without captures, so it reaches the local count through this
    // static pointer.
    static int* counter = nullptr;
    counter = &updates;
    // Only the updates are counted: the actor, which never starts an action, is not drawn.
    worldState().actors.update = [](MapInstance&, ActorInstance&) { ++*counter; };
    // The map has no grid, so the draw builds it and runs one update, where the actor's update is
    // counted once. The second draw finds the grid built and updates nothing.
    mapDraw(map, 0);
    EXPECT_TRUE(map.grid.built);
    EXPECT_EQ(updates, 1);
    mapDraw(map, 0);
    EXPECT_EQ(updates, 1);
    worldState().actors = saved;
}

TEST_F(GameWorldTest, PlacementDuringPlayWaitsForTheDraw) {
    maps("[M]\n    DIMENSIONS: (4x4)\n[N]\n    DIMENSIONS: (4x4)\n", true);
    GameInstance& game = launch();
    ASSERT_EQ(read("ACTOR OBJECT\n[HERO]\n    AI:\n        TYPE: SIMPLE\n"), std::nullopt);
    registerRead(true);
    const char* placement = "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (3,4)\n"
                            "    IN_MAP: M\n";
    // Before the game's first update, a placement goes straight into map M.
    ASSERT_EQ(read(placement), std::nullopt);
    MapInstance& m = *worldFindMap("M");
    ASSERT_EQ(m.instances.size(), 1u);
    EXPECT_STREQ(m.instances[0]->currentMap, "M");
    EXPECT_EQ(m.instances[0]->position.x, 180);
    gameUpdate(game);
    // After gameUpdate, the same placement is queued in pendingMoves instead, and only gameDraw
    // moves it into the map. The first instance keeps its place, so the name still finds
    // instances[0].
    ASSERT_EQ(read(placement), std::nullopt);
    EXPECT_EQ(m.instances.size(), 1u);
    EXPECT_EQ(game.pendingMoves.size(), 1u);
    gameDraw(game);
    EXPECT_EQ(m.instances.size(), 2u);
    EXPECT_TRUE(game.pendingMoves.empty());
    // The lookup is by concrete type: h is an actor, so asking for a map named h finds nothing.
    EXPECT_EQ(worldFindInstance(CONCRETE_ACTOR, "h"), m.instances[0]);
    EXPECT_EQ(worldFindInstance(CONCRETE_MAP, "h"), nullptr);
}

TEST_F(GameWorldTest, PlacementIntoAMapOutsideTheWorldOrWithoutAGameIsFatal) {
    ASSERT_EQ(read("ACTOR OBJECT\n[HERO]\n    AI:\n        TYPE: SIMPLE\n"), std::nullopt);
    registerRead();
    const char* placement = "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (3,4)\n"
                            "    IN_MAP: X\n";
    EXPECT_EQ(read(placement),
              "t.txt,5: h: Tried to place instance without an active game world\n");
    maps("[M]\n    DIMENSIONS: (4x4)\n", true);
    launch();
    // Once a game runs, map X is still not in its world, and the read fails with the generic
    // report.
    EXPECT_EQ(read(placement), "t.txt,5: h: (No further explanation)\n");
}

// One MAP read and the single report line expected from it.
struct MapCase {
    const char* group;    // the MAP group's properties
    const char* expected; // the report, or "" when it reads
};

TEST_F(GameWorldTest, MapPropertiesAndTheirMessages) {
    const MapCase cases[] = {
        {"    DIMENSIONS: (1024x1)\n", ""},
        {"    DIMENSIONS: (1025x1)\n", "t.txt,2: M: Map dimensions too large (>1024)"},
        {"    GRAVITY: 3\n", "t.txt,2: M: Missing essential information for dimensions"},
        {"    DIMENSIONS: (0x3)\n", "t.txt,3: M: Non-positive dimensions"},
        {"    DIMENSIONS: (2x2)\n    SIZE: 3\n", "t.txt,4: M: Failed to interpret SIZE"},
        {"    DIMENSIONS: (2x2)\n    GRAVITY: 1\n    GRAVITY: 2\n",
         "t.txt,5: M: Overwriting existing value"},
        {"    DIMENSIONS: (2x2)\n    BACKGROUND_COLOR: (1,2,3,4)\n",
         "t.txt,4: M: String \"(1,2,3,4)\" failed to be interpreted in format \"(i,i,i)\""},
    };
    for (const MapCase& c : cases) {
        std::optional<std::string> report = read(std::string("MAP OBJECT\n[M]\n") + c.group);
        // A read that succeeds returns no report, which value_or turns into the "" the case
        // expects. Reports end in a newline, which is added to the expected text.
        EXPECT_EQ(report.value_or(""), *c.expected ? std::string(c.expected) + "\n" : "")
            << c.group;
    }
}

// The map is 10x6 tiles of 16 pixels. The bounds' x of 1 tile becomes 16, the empty right side
// gives width 160, ten tiles, and the infinities keep their markers. Movement bounds default to
// the whole map, so their height is 6 * 16 = 96, and an unset background becomes white.
TEST_F(GameWorldTest, FinishingConvertsBoundsToPixelsAndDefaultsTheBackground) {
    ASSERT_EQ(read("MAP OBJECT\n[M]\n    DIMENSIONS: (10x6)\n"
                   "    CAMERA_BOUNDS: ((1,-INF),(,+INF))\n"),
              std::nullopt);
    const MapDefinition& map = definition<MapDefinition>("M");
    EXPECT_EQ(map.gravity, 0);
    EXPECT_EQ(map.cameraBounds.x, 16);
    EXPECT_EQ(map.cameraBounds.y, kRectangleMinusInfinity);
    EXPECT_EQ(map.cameraBounds.width, 160);
    EXPECT_EQ(map.cameraBounds.height, kRectanglePlusInfinity);
    EXPECT_EQ(map.movementBounds.x, 0);
    EXPECT_EQ(map.movementBounds.height, 96);
    EXPECT_TRUE(map.background.present);
    EXPECT_EQ(colorText(map.background), "(255,255,255)");
}

// ---------------------------------------------------------------------------------------
// Screens and cameras

TEST_F(GameWorldTest, ScreenIdsOnlyGrowAndALayoutChangeBumpsTheGeneration) {
    // At launch there is one screen: slot 0 has an id of 0 or more, and unused slots hold id -1.
    // Each layout change through Lua raises the graphics generation by one. New slots get ids
    // above every earlier one and a camera of the same definition as slot 0's.
    maps("[M]\n    DIMENSIONS: (4x4)\n", true);
    GameInstance& game = launch();
    ScreenSet& screens = game.screens;
    ASSERT_EQ(screens.count, 1);
    int32_t first = screens.slots[0].id;
    EXPECT_GE(first, 0);
    EXPECT_EQ(screens.slots[1].id, -1);
    uint32_t generation = graphicsState().generation;
    run("ActiveGame.screens.count = 3");
    EXPECT_EQ(graphicsState().generation, generation + 1);
    EXPECT_EQ(screens.slots[0].id, first);
    EXPECT_GT(screens.slots[1].id, first);
    EXPECT_GT(screens.slots[2].id, screens.slots[1].id);
    ASSERT_NE(screens.slots[2].camera, nullptr);
    EXPECT_EQ(screens.slots[2].camera->definition, screens.slots[0].camera->definition);
    int32_t third = screens.slots[2].id;
    // Shrinking clears the dropped slot's id, camera, camera reference and viewport.
    run("ActiveGame.screens.count = 2");
    EXPECT_EQ(screens.slots[2].id, -1);
    EXPECT_EQ(screens.slots[2].camera, nullptr);
    EXPECT_TRUE(screens.slots[2].cameraRef.empty());
    EXPECT_EQ(screens.slots[2].viewport, nullptr);
    // Regrowing gives slot 2 an id above its old one, so a removed id is not handed out again.
    run("ActiveGame.screens.count = 3");
    EXPECT_GT(screens.slots[2].id, third);
    // Writing the value the screens have already changes nothing.
    generation = graphicsState().generation;
    run("ActiveGame.screens.count = 3 ActiveGame.screens.split = 'VERTICAL'");
    EXPECT_EQ(graphicsState().generation, generation);
}

// The actor's release (its game closing) leaves the camera where the actor was last.
TEST_F(GameWorldTest, ACameraLeftByAReleasedActorKeepsItsLastPositionAndMap) {
    // The hero is placed in N, the second map, so the camera's map after the release must come
    // from the actor and not from the world's first map.
    maps("[M]\n    DIMENSIONS: (4x4)\n[N]\n    DIMENSIONS: (4x4)\n", true);
    GameInstance& game = launch();
    ASSERT_EQ(read("ACTOR OBJECT\n[HERO]\n    AI:\n        TYPE: SIMPLE\n"), std::nullopt);
    registerRead(true);
    ASSERT_EQ(read("ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (3,4)\n"
                   "    IN_MAP: N\n"),
              std::nullopt);
    ActorInstance* hero = worldFindInstance(CONCRETE_ACTOR, "h");
    ASSERT_NE(hero, nullptr);
    CameraInstance* camera = cameraFromObject("DEFAULT_CAMERA");
    ASSERT_NE(camera, nullptr);
    // cameraAttach takes the actor from the top of the Lua stack (index -1), and the pop
    // afterwards removes it.
    pushActorInstance(L, *hero);
    cameraAttach(L, *camera, ATTACHED_ACTOR, hero, -1);
    lua_pop(L, 1);
    EXPECT_STREQ(cameraMap(*camera), "N");
    ASSERT_EQ(hero->cameras.size(), 1u);
    EXPECT_FALSE(camera->attachmentRef.empty());
    // The read objects are released before gameClose, as TearDown does. Closing the game then
    // detaches the camera, which keeps the hero's (3,4) and map N.
    objects_.reset();
    gameClose(game);
    EXPECT_EQ(camera->attachment, ATTACHED_NONE);
    EXPECT_TRUE(camera->attachmentRef.empty());
    EXPECT_EQ(camera->ownX, 3);
    EXPECT_EQ(camera->ownY, 4);
    EXPECT_STREQ(cameraMap(*camera), "N");
    // The camera was made by cameraFromObject, and the test destroys it itself.
    cameraInstanceDestroy(L, camera);
}

// These globals are read by the captureless menuTarget hook: it answers testMenuTarget only for
// the userdata whose address is stored in testMenuValue.
CameraTarget* testMenuTarget = nullptr;
void* testMenuValue = nullptr;

// Menus hand cameras their area and camera list; a camera attached to one follows the
// area's top-left in world pixels (window pixels over the scale), looks at no map of the
// game and, let go, stands at the menu's position.
TEST_F(GameWorldTest, ACameraAttachedToAMenuFollowsItsPosition) {
    // Window pixels are divided by the scale into world pixels. With scale 3, for example, x1 = 92
    // becomes 30, the extra scale - 1 pixels dropping, and y1 = 15 becomes 5.
    const int32_t scale = graphicsState().scale;
    CameraTarget menu;
    ViewportRectangle bounds;
    bounds.x1.absolute = 30 * scale + scale - 1; // a part of a world pixel drops
    bounds.y1.absolute = 5 * scale;
    menu.bounds = &bounds;
    testMenuTarget = &menu;
    // Any other value, such as the table passed below, gives nullptr, and Attach then raises the
    // error that pcall catches.
    cameraHooks().menuTarget = [](lua_State* state, int index) {
        return lua_touserdata(state, index) == testMenuValue ? testMenuTarget : nullptr;
    };
    CameraInstance* camera = cameraFromObject("DEFAULT_CAMERA");
    ASSERT_NE(camera, nullptr);
    camera->ownMap = "M";
    pushCameraInstance(L, *camera);
    lua_setglobal(L, "cam");
    testMenuValue = lua_newuserdata(L, 1);
    lua_setglobal(L, "menu");
    // attached checks that cam.attachment gives back the same menu userdata it was attached to.
    run("cam.Attach(cam, menu) attached = cam.attachment == menu "
        "ok, message = pcall(cam.Attach, cam, {})");
    EXPECT_EQ(global("attached"), "true");
    EXPECT_NE(error("message").find("(player, menu instance, or actor instance expected, got "
                                    "table)"),
              std::string::npos)
        << error("message");
    EXPECT_EQ(camera->attachment, ATTACHED_MENU);
    ASSERT_EQ(menu.cameras.size(), 1u);
    EXPECT_EQ(cameraMap(*camera), nullptr);
    EXPECT_EQ(cameraSubject(*camera), nullptr);
    // While attached to the menu, the camera has no map or subject of its own, and its target is
    // the menu's top-left in world pixels.
    EXPECT_EQ(cameraTargetPosition(*camera).x, 30);
    EXPECT_EQ(cameraTargetPosition(*camera).y, 5);
    // Losing the target empties the menu's camera list. The camera is left standing at (30,5) and
    // still shows no map, even though its own map was set to M before attaching.
    camerasLoseTarget(L, menu.cameras);
    EXPECT_TRUE(menu.cameras.empty());
    EXPECT_EQ(camera->attachment, ATTACHED_NONE);
    EXPECT_EQ(camera->ownX, 30);
    EXPECT_EQ(camera->ownY, 5);
    EXPECT_EQ(cameraMap(*camera), nullptr);
    // The hook and the Lua globals are cleared before the camera is destroyed, so neither outlives
    // the test.
    cameraHooks().menuTarget = nullptr;
    run("cam = nil menu = nil");
    cameraInstanceDestroy(L, camera);
}

} // namespace
} // namespace qm::test
