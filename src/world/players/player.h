#pragma once
// Players: who drives the game through a keymap, controlling at most one actor instance.
//
// A game's PLAYERS block defines players by name (their CONTROLS, the name of the instance
// each controls and the PAD it reads); the launch makes a "player" element of each definition and
// stores it in the game's player table ("players", a "ptable" element), which activates
// it. Scripts make more with CreatePlayer and activate them the same way.
//
// Invariants:
//  - A player is active exactly while it is stored in the running game's player table and
//    listed in the game's player array (in the order players were added); every other
//    player is inactive.
//  - An active player's table field "instance" holds the actor-instance handle it controls
//    (or nil); an inactive player's holds the instance's name, by which it is attached
//    again when it is added anew. A controlled instance lists its players as controllers.
//  - A player reads the pad keys of its keymap from one pad, "pad" in its table (nil for
//    none); a player added to the game without one takes the pad of its place in the
//    game's player array (the n-th player pad n).
//  - An active player's element keeps a registry reference to itself, so the game's array
//    and its instance may point at the record; a camera attached to a player keeps a
//    reference of its own. An inactive player lives as long as scripts (or cameras) hold
//    its element, and is freed when that is collected.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/element.h"
#include "script/registry_ref.h"
#include "world/cameras/camera_attachment.h"
#include "world/players/keymap.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct ActorInstance;
struct Dictionary;
struct ElementType;

enum PlayerState : int32_t {
    PLAYER_DEFINITION = 0,
    PLAYER_ACTIVE = 1,
    PLAYER_INACTIVE = 2,
};

// One entry of a game's PLAYERS, kept in the game's players dictionary by name.
struct PlayerDefinition {
    std::string name;                    // its key in the dictionary (read by the dictionary)
    int32_t state = PLAYER_DEFINITION;   // always a definition
    Keymap keymap;                       // CONTROLS
    std::optional<std::string> instance; // the bare line naming the controlled instance
    int32_t pad = 0;                     // PAD: the pad it reads, 0 when not given
};

// Cameras follow a player through its CameraTarget, which looks at its instance field: the
// record stays where it was made.
struct Player {
    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    int32_t state = PLAYER_INACTIVE;   // PlayerState
    Keymap keymap;                     // its own copy of the definition's keymap
    RegistryRef handle;                // its own element, while active
    RegistryRef table;                 // its table
    CachedElement keymapHandle;        // the cached "keymap" element of keymap
    ActorInstance* instance = nullptr; // the actor it controls while active, or null
    int32_t pad = 0;                   // the pad its pad keys read (1 and up), 0 for none
    CameraTarget cameraTarget{{}, &instance, nullptr}; // what cameras attached to it follow
};

// One line of a player's block, its key at depth: CONTROLS (keymap lines), PAD (the number
// of the pad it reads, 1 to kMaxPads) or, without a value, the name of the instance the
// player controls.
void readPlayerLine(PlayerDefinition& player, PropertyPath& path, uint32_t depth);
// The PLAYERS entry "name" of a GAME: found or created in players, then the line at depth
// (if the path goes that deep) read into it.
void readPlayerEntry(Dictionary& players, const char* name, PropertyPath& path, uint32_t depth);

// Inactive again: its cameras follow its instance, whose name replaces the handle in its
// table. Fatal without message for a player that is not active.
void playerDeactivate(lua_State* L, Player& player);
// Controls the instance from now on (leaving the one it controlled), whose handle becomes
// the table's "instance"; playerDetach controls nothing, "instance" becoming nil.
void playerAttach(lua_State* L, Player& player, ActorInstance& instance);
void playerDetach(lua_State* L, Player& player);
// Releases the record, its cameras standing where its instance was; L is null while the
// Lua state closes (its references die with it).
void playerDestroy(lua_State* L, Player* player);
void pushPlayerTable(lua_State* L, const Player& player);
// Reads pad from now on (0: none), mirrored in the table's "pad".
void playerSetPad(lua_State* L, Player& player, int32_t pad);

// The buttons the player's keymap drives this frame (keymapReadButtons).
void playerReadButtons(const Player& player, InputSnapshot& input, uint32_t& pressed,
                       uint32_t& held);

// The buttons of the instance's controllers this update, handed to controlsRecognise;
// nothing for an instance without controllers. A fresh key press is consumed by the first
// reader.
void controlsReadButtons(ActorInstance& instance);

// The released instance's players control nothing from now on.
void actorInstanceDetachPlayers(ActorInstance& instance);

// Start-up: the dictionary handlers of player definitions and the GAME reader's hook.
void registerPlayers();

} // namespace qm
