// The "map instance" element: a map's table, with the size and background writable.
#include <lua.hpp>

#include "core/error.h"
#include "defs/color_lua.h"
#include "script/element.h"
#include "world/map_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B81F6C2D4A09E75";

MapInstance& checkMap(lua_State* L) {
    return *static_cast<MapInstance*>(checkElement(L, 1, kMapInstanceType)->record);
}

// Stores the written value under its key in the map's table.
void storeInTable(lua_State* L, const MapInstance& map) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, map.table);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, -3);
    lua_pop(L, 1);
}

// A map's size lies in 1..kMaxMapTiles - 1 when a script sets it. A built grid is made
// again for the new size.
int setSize(lua_State* L, int32_t MapDefinition::*member, const char* message) {
    MapInstance& map = checkMap(L);
    lua_Integer value = luaL_checkinteger(L, 3);
    if (value < 1 || value >= kMaxMapTiles) return luaL_error(L, message, kMaxMapTiles);
    mapResize(map, member, static_cast<int32_t>(value));
    storeInTable(L, map);
    return 0;
}

int setWidth(lua_State* L) {
    return setSize(L, &MapDefinition::width, "Width outside allowed range (0-%d)");
}

int setHeight(lua_State* L) {
    return setSize(L, &MapDefinition::height, "Height outside allowed range (0-%d)");
}

int setBackground(lua_State* L) {
    MapInstance& map = checkMap(L);
    assignColor(L, 3, map.data.background, false, true);
    storeInTable(L, map);
    return 0;
}

int mapNewIndex(lua_State* L) {
    checkMap(L);
    lua_settop(L, 3);
    if (!writeThroughMask(L, "newindexmask")) raiseReadOnly(L);
    return 0;
}

constexpr MaskEntry kMapMask[] = {
    {"bgColor", 0, setBackground},
    {"width", 0, setWidth},
    {"height", 0, setHeight},
};

} // namespace

const ElementType kMapInstanceType = [] {
    ElementType type;
    type.name = "map instance";
    type.index = elementIndex;
    type.newindex = mapNewIndex;
    type.next = elementBackingNext;
    type.mask = kMapMask;
    type.backingTable = [](const void* record) {
        return static_cast<const MapInstance*>(record)->table;
    };
    return type;
}();

} // namespace qm
