// The "game instance" element (ActiveGame) and the "world" element of the running game.
#include <lua.hpp>

#include "script/element.h"
#include "world/game_instance.h"
#include "world/world_state.h"

namespace qm {
namespace {

// The game it was made for, told apart from any later game by the launch serial.
struct GameHandle {
    GameInstance* game;
    uint64_t serial;
};

GameInstance& checkGame(lua_State* L) {
    auto* handle = static_cast<GameHandle*>(luaL_checkudata(L, 1, kGameInstanceType.name));
    GameInstance* running = worldState().game;
    if (!running || running != handle->game || running->serial != handle->serial)
        luaL_argerror(L, 1, "Expired game instance");
    return *running;
}

int gameIndex(lua_State* L) {
    GameInstance& game = checkGame(L);
    lua_settop(L, 2);
    return readTableKey(L, game.table);
}

int gameNewIndex(lua_State* L) {
    GameInstance& game = checkGame(L);
    lua_settop(L, 3);
    if (!writeThroughMask(L, "newindexmask")) writeTableKey(L, game.table);
    return 0;
}

int gameNext(lua_State* L) {
    GameInstance& game = checkGame(L);
    lua_settop(L, 2);
    return nextTableKey(L, game.table);
}

constexpr MaskEntry kGameMask[] = {
    {"players", 0, nullptr},
    {"screens", 0, nullptr},
    {"world", 0, nullptr},
    {"scripts", 0, nullptr},
};

} // namespace

const ElementType kGameInstanceType = [] {
    ElementType type;
    type.name = "game instance";
    type.index = gameIndex;
    type.newindex = gameNewIndex;
    type.next = gameNext;
    type.mask = kGameMask;
    return type;
}();

const ElementType kWorldType = [] {
    ElementType type = backedElementType<GameInstance, &GameInstance::mapsTable>("world");
    type.newindex = nullptr; // the world's maps are not the scripts' to change
    return type;
}();

void pushGameHandle(lua_State* L, GameInstance& game) {
    auto* handle = static_cast<GameHandle*>(lua_newuserdata(L, sizeof(GameHandle)));
    *handle = GameHandle{&game, game.serial};
    luaL_getmetatable(L, kGameInstanceType.name);
    lua_setmetatable(L, -2);
}

void pushWorldHandle(lua_State* L, GameInstance& game) {
    pushCachedElement(L, game.worldHandle, kWorldType, &game);
}

} // namespace qm
