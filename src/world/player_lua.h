#pragma once
// The "player" element and CreatePlayer: how scripts make players and change their
// instance and name. Changing either reaches into the running game (its world and its
// player table), which is why the element lives with the game rather than with the
// players' own records (players/player.h).
struct lua_State;

namespace qm {

struct ElementType;
struct Player;
struct PlayerDefinition;

// A new inactive player of the definition, its element pushed: the keymap copied and its
// parent's bindings inherited, the table holding "keymap" and the instance's name.
Player& playerCreate(lua_State* L, const PlayerDefinition& definition);
// The player whose live element is at index, or null for any other value.
Player* toPlayer(lua_State* L, int index);

// The Lua global CreatePlayer(table or nil), registered after "world".
void registerCreatePlayer(lua_State* L);

extern const ElementType kPlayerType;

} // namespace qm
