#include "world/player_lua.h"

#include <lua.hpp>

#include <memory>

#include <string>

#include "defs/definition_tree.h"
#include "defs/key_slots.h"
#include "defs/lua_definitions.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "script/script_state.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/game_instance.h"
#include "world/players/keymap.h"
#include "world/players/player.h"
#include "world/world.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C60120E220DF285";

Player& checkPlayer(lua_State* L) {
    return *static_cast<Player*>(checkElement(L, 1, kPlayerType)->record);
}

// Sets the player's table field to the value at index.
void setTableField(lua_State* L, const Player& player, const char* field, int index) {
    pushPlayerTable(L, player);
    lua_pushvalue(L, index);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

ActorInstance& checkAttachable(lua_State* L, ActorInstance& instance) {
    if (instance.typeTag != CONCRETE_ACTOR)
        luaL_argerror(L, 3, "Cannot attach to an instance with this type");
    return instance;
}

// player.instance = nil, an instance's name or an actor-instance handle. An inactive
// player only remembers the name; an active one controls the instance at once.
int setPlayerInstance(lua_State* L) {
    Player& player = checkPlayer(L);
    int type = lua_type(L, 3);
    if (type != LUA_TNIL && type != LUA_TSTRING && type != LUA_TLIGHTUSERDATA)
        return luaL_typerror(L, 3, "nil, string or actor instance");
    ActorInstance* target = nullptr;
    if (type == LUA_TLIGHTUSERDATA) target = &checkAttachable(L, checkActorInstance(L, 3));
    if (player.state != PLAYER_ACTIVE) {
        int value = 3;
        if (target) {
            lua_pushlstring(L, target->name.data(), target->name.size());
            value = lua_gettop(L);
        }
        setTableField(L, player, "instance", value);
        return 0;
    }
    if (type == LUA_TNIL) {
        playerDetach(L, player);
        return 0;
    }
    if (type == LUA_TSTRING) {
        const char* name = toLookupName(L, 3);
        target = name ? worldFindInstance(0, name) : nullptr;
        if (!target)
            return luaL_argerror(L, 3,
                                 "Failed to find an instance with given name in the game world");
        checkAttachable(L, *target);
    }
    playerAttach(L, player, *target);
    return 0;
}

// player.pad = a pad number (1 to kMaxPads) or nil for none.
int setPlayerPad(lua_State* L) {
    Player& player = checkPlayer(L);
    int type = lua_type(L, 3);
    if (type == LUA_TNIL) {
        playerSetPad(L, player, 0);
        return 0;
    }
    if (type != LUA_TNUMBER) return luaL_typerror(L, 3, "number or nil");
    lua_Number value = lua_tonumber(L, 3);
    if (!(value >= 1 && value <= kMaxPads) || value != static_cast<int32_t>(value))
        return luaL_argerror(L, 3, "Invalid pad number");
    playerSetPad(L, player, static_cast<int32_t>(value));
    return 0;
}

// Leaves the key of the active player in the game's player table on top of the stack,
// above the table.
void pushPlayerKey(lua_State* L, const GameInstance& game) {
    game.playerTable.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_rawequal(L, -1, 1)) {
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
    }
    FATAL_BARE();
}

// An active player moves to its new key in the player table (the player stored there is
// deactivated), or, for nil, leaves the game. The table field always takes the value.
int setPlayerName(lua_State* L) {
    Player& player = checkPlayer(L);
    lua_settop(L, 3);
    GameInstance* game = activeGame();
    if (player.state == PLAYER_ACTIVE && game) {
        pushPlayerKey(L, *game);
        int table = lua_gettop(L) - 1;
        int oldKey = lua_gettop(L);
        if (!lua_rawequal(L, oldKey, 3)) {
            if (lua_isnil(L, 3)) {
                gamePlayerRemove(L, *game, player);
            } else {
                lua_pushvalue(L, 3);
                lua_rawget(L, table);
                auto* other = testElement(L, -1, kPlayerType);
                if (other && other->record != &player)
                    gamePlayerRemove(L, *game, *static_cast<Player*>(other->record));
                lua_pop(L, 1);
                lua_pushvalue(L, 3);
                lua_pushvalue(L, 1);
                lua_rawset(L, table);
            }
            lua_pushvalue(L, oldKey);
            lua_pushnil(L);
            lua_rawset(L, table);
        }
        lua_settop(L, 3);
    }
    setTableField(L, player, "name", 3);
    return 0;
}

// The record lives as long as the Lua state; while the state closes its references need
// no releasing.
int playerGc(lua_State* L) {
    auto* element = static_cast<ElementUserdata*>(luaL_checkudata(L, 1, kPlayerType.name));
    if (element->stale) return 0;
    element->stale = true;
    playerDestroy(scriptState().shuttingDown ? nullptr : L, static_cast<Player*>(element->record));
    return 0;
}

constexpr MaskEntry kPlayerMask[] = {
    {"keymap", 0, nullptr},
    {"instance", 0, setPlayerInstance},
    {"name", 0, setPlayerName},
    {"pad", 0, setPlayerPad},
};

void readDefinitionLine(void* player, PropertyPath& path) {
    readPlayerLine(*static_cast<PlayerDefinition*>(player), path, 0);
}

// The definition of the table at index, read as a PLAYERS entry would be.
void readTableDefinition(lua_State* L, int index, PlayerDefinition& definition) {
    struct TreeGuard {
        DefinitionTree tree;
        ~TreeGuard() { definitionTreeDestroy(tree); }
    } guard;
    definitionTreeCreate(guard.tree, "player", nullptr);
    tableToDefinitionTree(L, index, guard.tree, -1);
    walkDefinitionTree(guard.tree, &definition, readDefinitionLine);
}

// CreatePlayer(table or nil): a new inactive player; a mistake in the table (or a missing
// parent keymap) is the calling script's error.
int createPlayer(lua_State* L) {
    int type = lua_type(L, 1);
    if (type != LUA_TNONE && type != LUA_TNIL && type != LUA_TTABLE)
        return luaL_typerror(L, 1, "table or nil");
    lua_settop(L, 1);
    PlayerDefinition definition;
    guard(L, {.mask = 0, .failures = ERROR_RECOVERABLE | ERROR_WARNING}, [&] {
        if (type == LUA_TTABLE) readTableDefinition(L, 1, definition);
        playerCreate(L, definition);
    });
    return 1;
}

} // namespace

const ElementType kPlayerType = [] {
    ElementType type = backedElementType<Player, &Player::table>("player", kPlayerMask);
    type.gc = playerGc;
    return type;
}();

Player& playerCreate(lua_State* L, const PlayerDefinition& definition) {
    auto player = std::make_unique<Player>();
    keymapCopy(player->keymap, definition.keymap, true);
    if (definition.keymap.parent) {
        player->keymap.parent = definition.keymap.parent;
        player->keymap.parentSite = definition.keymap.parentSite;
        keymapFinish(player->keymap);
    }
    Player& made = *player.release();
    newElement(L, kPlayerType, &made);
    lua_createtable(L, 0, 4);
    pushKeymap(L, made.keymapHandle, made.keymap);
    lua_setfield(L, -2, "keymap");
    if (definition.instance) {
        lua_pushstring(L, definition.instance->c_str());
        lua_setfield(L, -2, "instance");
    }
    made.table = takeRef(L);
    if (definition.pad != 0) playerSetPad(L, made, definition.pad);
    return made;
}

Player* toPlayer(lua_State* L, int index) {
    ElementUserdata* element = testElement(L, index, kPlayerType);
    return element && !element->stale ? static_cast<Player*>(element->record) : nullptr;
}

void registerCreatePlayer(lua_State* L) {
    lua_register(L, "CreatePlayer", createPlayer);
}

} // namespace qm
