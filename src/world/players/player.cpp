#include "world/players/player.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/dictionary.h"
#include "core/error.h"
#include "core/nvar.h"
#include "defs/key_slots.h"
#include "defs/property_path.h"
#include "defs/scalars.h"
#include "defs/value_messages.h"
#include "script/element.h"
#include "stage/input_snapshot.h"
#include "stage/stage_kind.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/controls.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C22BDC555745B8D";

// A player line without a value names the instance the player controls.
bool isBareLine(PropertyPath& path, uint32_t depth) {
    return path.depth() == depth + 1 && path.entry(depth).terminal;
}

PlayerDefinition* findOrAddPlayer(Dictionary& players, const char* name) {
    if (auto* player = static_cast<PlayerDefinition*>(dictFind(&players, name))) return player;
    auto* player = new PlayerDefinition;
    player->name = name;
    dictAdd(&players, player, player->name.c_str());
    return player;
}

void destroyPlayerDefinition(void* value) {
    delete static_cast<PlayerDefinition*>(value);
}

const char* playerDefinitionName(const void* value) {
    return static_cast<const PlayerDefinition*>(value)->name.c_str();
}

void setTableInstance(lua_State* L, const Player& player) {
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
    std::erase(instance->controllers, &player);
    instance->controllingPlayer =
        instance->controllers.empty() ? nullptr : instance->controllers.back();
    player.instance = nullptr;
}

// A player going inactive hands its cameras to the instance it controls; without one they
// stand at (0, 0) in no map.
void reattachCameras(lua_State* L, Player& player) {
    // Attaching and detaching take each camera out of the player's list.
    std::vector<CameraInstance*> cameras = player.cameraTarget.cameras;
    for (CameraInstance* camera : cameras) {
        if (!player.instance) {
            cameraDetach(L, *camera, DETACH_LEAVE_RESET);
            continue;
        }
        pushActorInstance(L, *player.instance);
        cameraAttach(L, *camera, ATTACHED_ACTOR, player.instance, -1);
        lua_pop(L, 1);
    }
}

void readPad(PlayerDefinition& player, PropertyPath& path, uint32_t depth) {
    const char* value = propertyValue(path, depth);
    int32_t pad = kUnsetInteger;
    interpretInteger(value, pad);
    if (pad < 1 || pad > kMaxPads) failInterpretAs(value, "pad");
    if (player.pad != 0) warnOverwrite();
    player.pad = pad;
}

} // namespace

void readPlayerLine(PlayerDefinition& player, PropertyPath& path, uint32_t depth) {
    const char* key = propertyKey(path, depth);
    if (std::strcmp(key, "CONTROLS") == 0) {
        keymapRead(player.keymap, path, depth + 1);
        return;
    }
    if (std::strcmp(key, "PAD") == 0) {
        readPad(player, path, depth);
        return;
    }
    if (!isBareLine(path, depth)) failInterpret(key);
    if (player.instance) warnOverwrite();
    player.instance = key;
}

void readPlayerEntry(Dictionary& players, const char* name, PropertyPath& path, uint32_t depth) {
    PlayerDefinition* player = findOrAddPlayer(players, name);
    if (path.depth() > depth) readPlayerLine(*player, path, depth);
}

void pushPlayerTable(lua_State* L, const Player& player) {
    if (player.table.empty()) FATAL_BARE();
    player.table.push(L);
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
    if (player.state != PLAYER_ACTIVE) FATAL_BARE();
    reattachCameras(L, player);
    if (ActorInstance* instance = player.instance) {
        pushPlayerTable(L, player);
        lua_pushlstring(L, instance->name.data(), instance->name.size());
        lua_setfield(L, -2, "instance");
        lua_pop(L, 1);
        leaveInstance(player);
    }
    player.state = PLAYER_INACTIVE;
    // Nothing of the engine points at an inactive player any more (cameras attached to it
    // hold references of their own), so only scripts keep it: once none does, it is
    // collected, and a game's players do not outlive it by the thousand.
    player.handle.reset();
}

void playerDestroy(lua_State* L, Player* player) {
    camerasLoseTarget(L, player->cameraTarget.cameras);
    leaveInstance(*player);
    // Its table and handle go with the record (only forgotten while the state closes).
    if (L) staleCachedElement(L, player->keymapHandle);
    delete player;
}

void playerSetPad(lua_State* L, Player& player, int32_t pad) {
    player.pad = pad;
    pushPlayerTable(L, player);
    if (pad != 0) {
        lua_pushinteger(L, pad);
    } else {
        lua_pushnil(L);
    }
    lua_setfield(L, -2, "pad");
    lua_pop(L, 1);
}

void playerReadButtons(const Player& player, InputSnapshot& input, uint32_t& pressed,
                       uint32_t& held) {
    keymapReadButtons(player.keymap, input, player.pad, pressed, held);
}

void controlsReadButtons(ActorInstance& instance) {
    if (instance.controllers.empty()) return;
    if (instance.parent->controls.count() == 0) FATAL("Controller seen as empty");
    uint32_t pressed = 0;
    uint32_t held = 0;
    InputSnapshot& input = frameInput();
    if (input.inputAllowed) {
        for (const Player* player : instance.controllers)
            playerReadButtons(*player, input, pressed, held);
    }
    controlsRecognise(instance, pressed, held, frameCounter());
}

void actorInstanceDetachPlayers(ActorInstance& instance) {
    for (Player* player : instance.controllers)
        player->instance = nullptr;
    instance.controllers.clear();
    instance.controllingPlayer = nullptr;
}

void registerPlayers() {
    nvarRegister(NVar_PLAYER, {destroyPlayerDefinition, playerDefinitionName});
}

} // namespace qm
