/*
 * Reads PLAYER definitions into a dictionary: CONTROLS lines go to the player's keymap, and a bare
 * line names the instance it controls. It also manages live players: creating one with its Lua
 * element and a registry-held table, attaching it to or detaching it from an actor instance, and
 * deactivating and destroying it. An instance keeps a list of controllers and one controlling
 * player, and leaveInstance keeps these in step with player.instance before each attach, detach,
 * deactivate or destroy. The table's "instance" field follows the attachment: the instance or nil
 * while active, and the instance's name once deactivated.
 */
#include "world/player.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/dictionary.h"
#include "core/error.h"
#include "core/nvar.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"
#include "script/element.h"
#include "world/actor_handle.h"
#include "world/actor_instance_definition.h"
#include "world/camera_attachment.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C22BDC555745B8D";

// A player line without a value names the instance the player controls.
bool isBareLine(PropertyPath& path, uint32_t depth) {
    // The path must end exactly at this key: depth+1 entries, with the entry at depth terminal.
    return path.depth() == depth + 1 && path.entry(depth).terminal;
}

PlayerDefinition* findOrAddPlayer(Dictionary& players, const char* name) {
    // An existing definition of that name is reused, so several entries of one name add to the
    // same definition.
    if (auto* player = static_cast<PlayerDefinition*>(dictFind(&players, name))) return player;
    auto* player = new PlayerDefinition;
    player->name = name;
    dictAdd(&players, player, player->name.c_str());
    return player;
}

// This callback and the name callback below are handed to nvarRegister by registerPlayers.
void destroyPlayerDefinition(void* value) {
    delete static_cast<PlayerDefinition*>(value);
}

const char* playerDefinitionName(const void* value) {
    return static_cast<const PlayerDefinition*>(value)->name.c_str();
}

void setTableInstance(lua_State* L, const Player& player) {
    // Pushes the table, then the value; lua_setfield pops the value and lua_pop the table, so the
    // stack ends as it began.
    pushPlayerTable(L, player);
    if (player.instance) {
        pushActorInstance(L, *player.instance);
    } else {
        lua_pushnil(L);
    }
    lua_setfield(L, -2, "instance");
    lua_pop(L, 1);
}

// The player stops controlling its instance; the instance's controlling player becomes
// the one that joined it last of those left.
void leaveInstance(Player& player) {
    ActorInstance* instance = player.instance;
    if (!instance) return;
    // std::erase drops every occurrence of this player; playerAttach appends, so back() is the
    // latest joiner.
    std::erase(instance->controllers, &player);
    instance->controllingPlayer =
        instance->controllers.empty() ? nullptr : instance->controllers.back();
    player.instance = nullptr;
}

} // namespace

void readPlayerLine(PlayerDefinition& player, PropertyPath& path, uint32_t depth) {
    const char* key = propertyKey(path, depth);
    if (std::strcmp(key, "CONTROLS") == 0) {
        // The rest of the path is read as a keymap line one level deeper.
        keymapRead(player.keymap, path, depth + 1);
        return;
    }
    // Any other key is an instance name and must stand alone; a second such line warns and the
    // later one wins.
    if (!isBareLine(path, depth)) failInterpret(key);
    if (player.instance) warnOverwrite();
    player.instance = key;
}

void readPlayerEntry(Dictionary& players, const char* name, PropertyPath& path, uint32_t depth) {
    PlayerDefinition* player = findOrAddPlayer(players, name);
    // A path ending at the entry's own name only creates the definition.
    if (path.depth() > depth) readPlayerLine(*player, path, depth);
}

void pushPlayerTable(lua_State* L, const Player& player) {
    // -2 is what a released reference is reset to, as playerDeactivate does for handle.
    if (player.table == -2) FATAL_BARE();
    lua_rawgeti(L, LUA_REGISTRYINDEX, player.table);
}

Player& playerCreate(lua_State* L, const PlayerDefinition& definition) {
    auto player = std::make_unique<Player>();
    // The copy replaces the new keymap wholesale; a parent still named is merged in now and may
    // raise when no keymap has that name.
    keymapCopy(player->keymap, definition.keymap, true);
    if (definition.keymap.parent) {
        player->keymap.parent = definition.keymap.parent;
        keymapFinish(player->keymap);
    }
    Player& made = *player.release();
    newElement(L, kPlayerType, &made);
    lua_createtable(L, 0, 3);
    pushKeymap(L, made.keymapHandle, made.keymap);
    lua_setfield(L, -2, "keymap");
    if (definition.instance) {
        lua_pushstring(L, definition.instance->c_str());
        lua_setfield(L, -2, "instance");
    }
    // luaL_ref pops the table, leaving the element on the stack for the caller.
    made.table = luaL_ref(L, LUA_REGISTRYINDEX);
    return made;
}

void playerAttach(lua_State* L, Player& player, ActorInstance& instance) {
    leaveInstance(player);
    instance.controllers.push_back(&player);
    instance.controllingPlayer = &player;
    player.instance = &instance;
    setTableInstance(L, player);
}

void playerDetach(lua_State* L, Player& player) {
    leaveInstance(player);
    setTableInstance(L, player);
}

void playerDeactivate(lua_State* L, Player& player) {
    // Deactivating a player that is not active is fatal.
    if (player.state != PLAYER_ACTIVE) FATAL_BARE();
    playerReattachCameras(player);
    if (ActorInstance* instance = player.instance) {
        pushPlayerTable(L, player);
        // The name is stored before leaving, so a later activation finds the instance by name
        // again.
        lua_pushlstring(L, instance->name.data(), instance->name.size());
        lua_setfield(L, -2, "instance");
        lua_pop(L, 1);
        leaveInstance(player);
    }
    player.state = PLAYER_INACTIVE;
    // Nothing of the engine points at an inactive player any more (cameras attached to it
    // hold references of their own), so only scripts keep it: once none does, it is
    // collected, and a game's players do not outlive it by the thousand.
    luaL_unref(L, LUA_REGISTRYINDEX, player.handle);
    player.handle = -2;
}

void playerDestroy(lua_State* L, Player* player) {
    camerasLoseTarget(L, player->cameras);
    leaveInstance(*player);
    // A null state means no references are released, as when the state is closing.
    if (L) {
        staleCachedElement(L, player->keymapHandle);
        luaL_unref(L, LUA_REGISTRYINDEX, player->table);
        luaL_unref(L, LUA_REGISTRYINDEX, player->handle);
    }
    delete player;
}

void playerReadButtons(const Player& player, InputSnapshot& input, uint32_t& pressed,
                       uint32_t& held) {
    keymapReadButtons(player.keymap, input, pressed, held);
}

void actorInstanceDetachPlayers(ActorInstance& instance) {
    // Every controller is cleared at once; their tables' "instance" fields are left as they were.
    for (Player* player : instance.controllers)
        player->instance = nullptr;
    instance.controllers.clear();
    instance.controllingPlayer = nullptr;
}

void registerPlayers() {
    nvarRegister(NVar_PLAYER, {destroyPlayerDefinition, playerDefinitionName});
}

} // namespace qm
