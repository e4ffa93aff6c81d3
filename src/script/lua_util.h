#pragma once
// Conversions between script values and engine data, and the active context of reports.
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "script/registry_ref.h"

namespace qm {

// The string at index as a name to look something up by, or null when it holds a zero
// byte: the engine keeps names as C strings, so such a string names nothing (read up to the
// zero it would name something else). The value must be a string.
const char* toLookupName(lua_State* L, int index);

// A stack index that stays valid while values are pushed (pseudo-indices pass unchanged).
inline int absoluteIndex(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// A number (or a numeric string) narrowed to an integer in [low, high]: truncated toward
// zero as Lua's integer check does, but clamped while still a double, so that a value
// beyond the range, an infinity or a huge double lands on the nearer bound instead of
// wrapping or overflowing; NaN counts as 0 (then clamped).
int64_t clampNumber(lua_Number number, int64_t low, int64_t high);
// The argument at arg read that way; anything else raises Lua's "number expected" error.
int64_t checkClampedInteger(lua_State* L, int arg, int64_t low, int64_t high);
// The argument as a 32-bit integer, clamped to that type's range.
int32_t checkInt32(lua_State* L, int arg);

// The entries of a property path as the metadata conversion reads them. The owner reads
// through its own accessor, so that every read counts as an access of the entry.
class PathElements {
  public:
    virtual ~PathElements() = default;
    virtual int count() const = 0;
    // The text of the element at position, or null when it has none.
    virtual const char* element(int position) = 0;
};

// Arguments 2 to n of the running call as property-path entries, appended to path:
// strings as they are, functions handed over to "0020" as their decimal reference.
// Returns the position of the first argument of any other type, or 0.
int argumentsToPath(lua_State* L, std::vector<std::string>& path);

// Inserts the path from index onwards into the metadata table of slot (empty until the
// first insertion creates the table). Values end up as strings: a
// key given once with a value is a string field, given again it becomes an array of its
// values, a key with children a nested table, and a bare item an array element. A missing
// element is the recoverable error "Missing property".
void metadataToTable(lua_State* L, RegistryRef& slot, PathElements& path, int index);

// Walks the table at index in a fixed order: the integer keys 1, 2, 3, ... up to the first
// missing one, then every other key in lua_next order, leaving out the positive integer
// keys already visited. Used like lua_next: push nil and set state to 0 before the first
// call; each call pops the key and pushes the next key and value, or nothing and returns
// false at the end. state is the last integer key visited while in the first phase, minus
// the first missing index in the second.
bool orderedNext(lua_State* L, int index, int& state);

// "%s context%s%s": the definition being initialised ("initialization context of NAME"),
// else the element in "self" ("menu instance context of MAIN_MENU", the name only when
// self.name is a string or a number), else "unknown context".
std::string activeContext(lua_State* L);

} // namespace qm
