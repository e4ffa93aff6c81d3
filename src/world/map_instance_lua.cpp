// The "map instance" element: a map's table, with the size and background writable.
#include <lua.hpp>

#include "core/error.h"
#include "defs/color_lua.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "world/map_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B81F6C2D4A09E75";

MapInstance& checkMap(lua_State* L) {
    return *static_cast<MapInstance*>(checkElement(L, 1, kMapInstanceType)->record);
}

// A map's size lies in 1..kMaxMapTiles - 1 when a script sets it. A built grid is made
// again for the new size.
int setSize(lua_State* L, int32_t MapDefinition::*member, const char* message) {
    MapInstance& map = checkMap(L);
    int64_t value = checkClampedInteger(L, 3, INT64_MIN, INT64_MAX);
    if (value < 1 || value >= kMaxMapTiles) return luaL_error(L, message, kMaxMapTiles);
    mapResize(map, member, static_cast<int32_t>(value));
    writeTableKey(L, map.table);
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
    writeTableKey(L, map.table);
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
    ElementType type =
        backedElementType<MapInstance, &MapInstance::table>("map instance", kMapMask);
    type.newindex = mapNewIndex;
    return type;
}();

} // namespace qm
