// The "canvas" element: its two containers, its kind and Place.
#include "gfx/canvas_lua.h"

#include <string>

#include "core/error.h"
#include "defs/transform.h"
#include "gfx/canvas.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"

namespace qm {
namespace {

Canvas& checkCanvas(lua_State* L) {
    return *static_cast<Canvas*>(checkElement(L, 1, kCanvasType)->record);
}

int getTiles(lua_State* L, void* record) {
    Canvas& canvas = *static_cast<Canvas*>(record);
    pushCachedElement(L, canvas.tiles.handle, kCanvasTileContainerType, &canvas.tiles);
    return 1;
}

int getLayers(lua_State* L, void* record) {
    Canvas& canvas = *static_cast<Canvas*>(record);
    pushCachedElement(L, canvas.layers.handle, kCanvasLayerContainerType, &canvas.layers);
    return 1;
}

int getType(lua_State* L, void* record) {
    const Canvas& canvas = *static_cast<Canvas*>(record);
    // Any kind other than CANVAS_MAP reads as "MENU".
    lua_pushstring(L, canvas.kind == CANVAS_MAP ? "MAP" : "MENU");
    return 1;
}

// A viewport length along axis from the text argument arg; a text that does not parse is
// an argument error with the parser's message, and no placement is made.
ViewportLength placeLength(lua_State* L, int arg, ViewportAxis axis) {
    const char* text = luaL_checkstring(L, arg);
    const GuardRule rule{.arg = arg,
                         .fallback = "Failed to interpret string",
                         .mask = 0,
                         .failures = ERROR_RECOVERABLE | ERROR_WARNING};
    ViewportLength length;
    // A parse error becomes an argument error on arg; a text that parses to an omitted length is
    // rejected with the fallback message.
    guard(L, rule, [&] { parseViewportLength(text, length, axis, false, false); });
    if (lengthIsOmitted(length)) raiseGuardError(L, rule, rule.fallback);
    return length;
}

uint32_t placeTransform(lua_State* L) {
    uint32_t transform = 0;
    // Argument 6 is optional: absent or nil means transform 0, a string must parse, and any other
    // type is a type error.
    switch (lua_type(L, 6)) {
    case LUA_TNONE:
    case LUA_TNIL:
        break;
    case LUA_TSTRING:
        if (!parseTransformation(lua_tostring(L, 6), transform))
            luaL_argerror(L, 6, "Invalid transform");
        break;
    default:
        luaL_typerror(L, 6, "nil or string");
    }
    return transform;
}

// canvas:Place(tile name, x, y, z[, transform]) -> "canvas tile".
int canvasPlace(lua_State* L) {
    Canvas& canvas = checkCanvas(L);
    const char* name = luaL_checkstring(L, 2);
    const Tile* tile = nullptr;
    // The tile name is checked before any other argument, and lua_pushfstring leaves the message
    // on the stack for luaL_argerror.
    if (const char* reason = resolveTileName(&canvas, name, &tile))
        luaL_argerror(L, 2, lua_pushfstring(L, "Error with tile name %s: %s", name, reason));
    int32_t column = 0, row = 0;
    ViewportLength x, y;
    // A MAP canvas takes integer cells and a MENU canvas viewport length texts; the unused pair
    // keeps its defaults and both are passed to placeTile.
    if (canvas.kind == CANVAS_MAP) {
        column = checkInt32(L, 3);
        row = checkInt32(L, 4);
    } else {
        x = placeLength(L, 3, AXIS_HORIZONTAL);
        y = placeLength(L, 4, AXIS_VERTICAL);
    }
    const int32_t z = checkInt32(L, 5);
    const uint32_t transform = placeTransform(L);
    // The kind is found by name or added, so placing the same tile name again adds to the same
    // kind.
    TileKind* kind = findOrAddKind(canvas, name);
    TilePlacement* placement = placeTile(canvas, kind, column, row, &x, &y, z, transform);
    pushTileHandle(L, *placement);
    return 1;
}

// Names and getters are parallel arrays: the getter at each index serves the field name at that
// index.
constexpr const char* kCanvasFields[] = {"tiles", "layers", "type"};
constexpr FieldGetter kCanvasGetters[] = {getTiles, getLayers, getType};
constexpr luaL_Reg kCanvasMethods[] = {{"Place", canvasPlace}};

} // namespace

const ElementType kCanvasType{
    .name = "canvas",
    .index = elementIndex,
    .newindex = elementNewIndex,
    .gc = elementGc,
    .fieldNames = kCanvasFields,
    .fieldGetters = kCanvasGetters,
    .methods = kCanvasMethods,
};

void canvasPushHandle(lua_State* L, Canvas& canvas) {
    pushCachedElement(L, canvas.handle, kCanvasType, &canvas);
}

void canvasStaleHandle(lua_State* L, Canvas& canvas) {
    // The container handles go stale with the canvas because their records live inside it.
    staleCachedElement(L, canvas.handle);
    staleCachedElement(L, canvas.tiles.handle);
    staleCachedElement(L, canvas.layers.handle);
}

} // namespace qm
