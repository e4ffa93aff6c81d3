// The running game's players: the "ptable" element over its player table, the players of
// its PLAYERS added at launch, their signals each update, and their deactivation at close.
#include <lua.hpp>

#include <algorithm>

#include "core/dictionary.h"
#include "core/error.h"
#include "defs/key_slots.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "stage/stage_kind.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/game_definition.h"
#include "world/game_instance.h"
#include "world/player_lua.h"
#include "world/players/player.h"
#include "world/world.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "6A405ACBC195440";

// The instance the inactive player's table names: nil for none, an instance's name or an
// actor-instance handle.
ActorInstance* resolveInstance(lua_State* L, const Player& player) {
    pushPlayerTable(L, player);
    lua_getfield(L, -1, "instance");
    ActorInstance* instance = nullptr;
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        break;
    case LUA_TSTRING:
        if (const char* name = toLookupName(L, -1)) instance = worldFindInstance(0, name);
        if (!instance)
            luaL_error(L, "Instance %s to be controlled by player not found in the game world",
                       lua_tostring(L, -1));
        break;
    case LUA_TLIGHTUSERDATA:
        if (!actorInstanceLive(lua_touserdata(L, -1))) luaL_error(L, "Stale actor instance");
        instance = static_cast<ActorInstance*>(lua_touserdata(L, -1));
        break;
    default:
        luaL_error(L, "Invalid type for player instance");
    }
    if (instance && instance->typeTag != CONCRETE_ACTOR)
        luaL_error(L,
                   "Instance %s to be controlled by player does not have a type that supports "
                   "player attachment",
                   instance->name.c_str());
    lua_pop(L, 2);
    return instance;
}

// The player (at index 3) joins the game under the key at index 2: it controls its instance and its
// table's "name" is the key. Every check comes first, so a failure changes nothing.
void activate(lua_State* L, Player& player) {
    ActorInstance* instance = resolveInstance(L, player);
    if (instance) playerAttach(L, player, *instance);
    pushPlayerTable(L, player);
    lua_pushvalue(L, 2);
    lua_setfield(L, -2, "name");
    lua_pop(L, 1);
    // While active the game's array and its instance point at the record: the element's
    // reference to itself keeps it alive until the player is deactivated.
    lua_pushvalue(L, 3);
    player.handle = takeRef(L);
    player.state = PLAYER_ACTIVE;
}

// players[key] = player or nil: the player stored there before (if any) is deactivated.
int ptableNewIndex(lua_State* L) {
    checkElement(L, 1, kPlayerTableType);
    lua_settop(L, 3);
    GameInstance* game = activeGame();
    if (!game) return luaL_error(L, "No active game");
    Player* player = nullptr;
    if (!lua_isnil(L, 3)) {
        player = toPlayer(L, 3);
        if (!player) return luaL_typerror(L, 3, "player or nil");
        if (player->state == PLAYER_ACTIVE) return luaL_argerror(L, 3, "Player already active");
    }
    if (lua_isnil(L, 2)) return luaL_error(L, "table index is nil");
    if (player) activate(L, *player);
    game->playerTable.push(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (Player* previous = toPlayer(L, -1)) gamePlayerRemove(L, *game, *previous);
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    if (player) {
        game->players.push_back(player);
        // Without a pad of its own, the n-th player of the game reads pad n.
        auto place = static_cast<int32_t>(game->players.size());
        if (player->pad == 0 && place <= kMaxPads) playerSetPad(L, *player, place);
    }
    return 0;
}

// Reads of (ptable, key): pushes the running game's player table and the key; false, with
// nothing pushed, while no game runs.
bool pushTableAndKey(lua_State* L) {
    checkElement(L, 1, kPlayerTableType);
    lua_settop(L, 2);
    GameInstance* game = activeGame();
    if (!game) return false;
    game->playerTable.push(L);
    lua_pushvalue(L, 2);
    return true;
}

int ptableIndex(lua_State* L) {
    if (!pushTableAndKey(L)) return 0;
    lua_rawget(L, -2);
    return 1;
}

int ptableNext(lua_State* L) {
    if (!pushTableAndKey(L)) return 0;
    if (lua_next(L, -2)) return 2;
    lua_pushnil(L);
    return 1;
}

// (ptable, name, player): the write goes through the ptable's own handler.
int storePlayer(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

void addDefinedPlayers(lua_State* L, const Dictionary& players, int ptable) {
    const char* name = nullptr;
    int32_t tag = 0;
    while (auto* definition = static_cast<PlayerDefinition*>(dictNext(&players, &name, &tag))) {
        lua_pushcfunction(L, storePlayer);
        lua_pushvalue(L, ptable);
        lua_pushstring(L, definition->name.c_str());
        playerCreate(L, *definition);
        if (lua_pcall(L, 3, 0, 0) != 0) FATAL("%s", lua_tostring(L, -1));
    }
}

} // namespace

const ElementType kPlayerTableType = [] {
    ElementType type;
    type.name = "ptable";
    type.index = ptableIndex;
    type.newindex = ptableNewIndex;
    type.next = ptableNext;
    return type;
}();

void gamePlayerRemove(lua_State* L, GameInstance& game, Player& player) {
    auto at = std::find(game.players.begin(), game.players.end(), &player);
    if (at != game.players.end()) {
        // The players after it move down one place, and so does the walk's next one.
        if (static_cast<size_t>(at - game.players.begin()) < game.nextPlayer) --game.nextPlayer;
        game.players.erase(at);
    }
    playerDeactivate(L, player);
}

void gamePlayersSetUp(lua_State* L, GameInstance& game) {
    game.players.reserve(8);
    lua_newtable(L);
    game.playerTable = takeRef(L);
    newElement(L, kPlayerTableType, nullptr);
    int ptable = lua_gettop(L);
    if (game.definition->players) addDefinedPlayers(L, *game.definition->players, ptable);
    game.table.push(L);
    lua_pushvalue(L, ptable);
    lua_setfield(L, -2, "players");
    lua_settop(L, ptable - 1);
}

void gamePlayersUpdate(lua_State* L, GameInstance& game) {
    const InputSnapshot& input = frameInput();
    // A signal may add or remove players: the array is read afresh at every step, and the
    // walk's position is kept with the game, where a removal moves it along with the rest.
    for (game.nextPlayer = 0; game.nextPlayer < game.players.size();) {
        Player& player = *game.players[game.nextPlayer++];
        SelfScope self(L, player.handle);
        if (input.inputAllowed) keymapSignals(player.keymap, frameInput(), nullptr, player.pad);
        // A signal that removed the player left "self" its last holder: the record is read
        // before that goes.
        ActorInstance* instance = player.instance;
        if (instance && instance->currentMap) worldMarkActive(instance->currentMap);
    }
}

void gamePlayersClose(lua_State* L, GameInstance& game) {
    for (Player* player : game.players)
        playerDeactivate(L, *player);
    game.players.clear();
    game.nextPlayer = 0;
    game.playerTable.reset();
}

} // namespace qm
