// The "canvas tile container" (placements by position, 1-based, in creation order) and
// the "canvas tile" (one placement: its tile, position, z, transform, visibility and own
// animation; Remove).
#include <cmath>
#include <cstring>
#include <string>

#include "defs/transform.h"
#include "gfx/canvas.h"
#include "gfx/canvas_lua.h"
#include "gfx/tileset.h"
#include "gfx/viewport_lua.h"
#include "script/element.h"
#include "script/lua_util.h"

namespace qm {
namespace {

// Argument 1 is checked as a tile container element, and its record is used as that container's
// CanvasTiles.
CanvasTiles& checkTiles(lua_State* L) {
    return *static_cast<CanvasTiles*>(checkElement(L, 1, kCanvasTileContainerType)->record);
}

TilePlacement& checkTile(lua_State* L) {
    return *static_cast<TilePlacement*>(checkElement(L, 1, kCanvasTileType)->record);
}

// The kind's canvas pointer must be set for every placement reached from a script.
Canvas& canvasOf(const TilePlacement& placement) {
    return *placement.kind->canvas;
}

// Only a whole-number key from 1 to the count gives a placement. With 3 placements, 2 gives the
// second one, while 2.5, 0, 4 or a string key give nil. A key that is not a number is read as 0.
int tilesIndex(lua_State* L) {
    CanvasTiles& tiles = checkTiles(L);
    const lua_Number position = lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : 0;
    const auto count = static_cast<lua_Number>(tiles.placements.size());
    if (position >= 1 && position <= count && std::trunc(position) == position) {
        pushTileHandle(L, *tiles.placements[static_cast<std::size_t>(position) - 1]);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int tilesLength(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(checkTiles(L).placements.size()));
    return 1;
}

// One step of index iteration. It takes the previous index i and returns i+1 and that handle, or
// nothing past the end. With 2 placements, 0 gives (1, first), 1 gives (2, second), and 2 gives
// nothing, which ends the loop.
int tilesGeti(lua_State* L) {
    CanvasTiles& tiles = checkTiles(L);
    const lua_Integer next = luaL_checkinteger(L, 2) + 1;
    if (next < 1 || next > static_cast<lua_Integer>(tiles.placements.size())) return 0;
    lua_pushinteger(L, next);
    pushTileHandle(L, *tiles.placements[static_cast<std::size_t>(next - 1)]);
    return 2;
}

// ---------------------------------------------------------------------------------------
// "canvas tile"

enum TileField {
    // The order must match kTileFields. TILE_OTHER also serves as the count of named fields in
    // tileField's loop.
    TILE_NAME,
    TILE_X,
    TILE_Y,
    TILE_Z,
    TILE_TRANSFORM,
    TILE_VISIBLE,
    TILE_ANIMATION,
    TILE_OTHER,
};

// Seven names, indexed by TileField.
constexpr const char* kTileFields[] = {"tileName",  "x",         "y",        "z",
                                       "transform", "isVisible", "animation"};

// Unknown names and keys that are not strings give TILE_OTHER. The index then falls back to the
// metatable lookup, and the write becomes an error.
TileField tileField(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING) return TILE_OTHER;
    const char* key = lua_tostring(L, 2);
    for (int i = 0; i < TILE_OTHER; ++i) {
        if (std::strcmp(key, kTileFields[i]) == 0) return static_cast<TileField>(i);
    }
    return TILE_OTHER;
}

// A script changed the placement's own animation: it shows the new position at once.
void animationChanged(void* owner) {
    placePlacementAnimation(*static_cast<TilePlacement*>(owner));
}

// A MENU placement's x or y changed through its length handle.
void lengthChanged(lua_State*, void* owner) {
    // The owner is the placement given with the handle in pushCoordinate. Unregistering before
    // registering keeps it out of the grid's cells twice.
    auto& placement = *static_cast<TilePlacement*>(owner);
    Canvas& canvas = canvasOf(placement);
    if (!canvas.attached) return;
    unregisterPlacement(canvas, placement);
    registerPlacement(canvas, placement);
}

void pushCoordinate(lua_State* L, TilePlacement& placement, bool horizontal) {
    // A map canvas reports integer column and row. Any other canvas gives a length handle cached
    // in xHandle or yHandle. That handle writes placement.x or placement.y and then calls
    // lengthChanged.
    if (canvasOf(placement).kind == CANVAS_MAP) {
        lua_pushinteger(L, horizontal ? placement.column : placement.row);
        return;
    }
    pushViewportHandle(L, horizontal ? placement.xHandle : placement.yHandle, VIEWPORT_LENGTH,
                       horizontal ? &placement.x : &placement.y, lengthChanged, &placement);
}

// An animated kind's placement has an "animation" handle; a static one has none. A kind
// not resolved yet is resolved first.
void pushAnimation(lua_State* L, TilePlacement& placement) {
    TileKind& kind = *placement.kind;
    // The tile is resolved on first read. A bad name raises a Lua error that gives the name and
    // the reason.
    if (!kind.tile) {
        const Tile* tile = nullptr;
        if (const char* reason = resolveTileName(kind.canvas, kind.name.c_str(), &tile))
            luaL_error(L, "Error with tile name %s: %s", kind.name.c_str(), reason);
        kind.tile = tile;
    }
    if (kind.tile->kind != TILE_ANIMATED) {
        lua_pushnil(L);
        return;
    }
    // The animation record is bound on each read, so the cached handle refers to this placement's
    // state with animationChanged as its callback.
    placement.animation = {&placement.state, animationChanged, &placement};
    pushCachedElement(L, placement.animationHandle, kAnimationType, &placement.animation);
}

int tileRemove(lua_State* L) {
    TilePlacement& placement = checkTile(L);
    removePlacement(canvasOf(placement), &placement);
    return 0;
}

int tileIndex(lua_State* L) {
    TilePlacement& placement = checkTile(L);
    switch (tileField(L)) {
    case TILE_NAME:
        lua_pushstring(L, placement.kind->name.c_str());
        return 1;
    case TILE_X:
    case TILE_Y:
        // The field is looked up again only to choose between the horizontal and vertical axis.
        pushCoordinate(L, placement, tileField(L) == TILE_X);
        return 1;
    case TILE_Z:
        lua_pushinteger(L, placement.z);
        return 1;
    case TILE_TRANSFORM:
        lua_pushstring(L, transformationText(placement.transform).c_str());
        return 1;
    case TILE_VISIBLE:
        lua_pushboolean(L, placement.visible);
        return 1;
    case TILE_ANIMATION:
        pushAnimation(L, placement);
        return 1;
    case TILE_OTHER:
        break;
    }
    // This runs for keys other than fields. The key is looked up raw in the metatable's intcom
    // table and a non-nil value is returned. A missing table or value is an argument error.
    if (luaL_getmetafield(L, 1, "intcom")) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
    }
    return luaL_argerror(L, 2, "Invalid index");
}

// ---------------------------------------------------------------------------------------
// Writes: every value is checked first, then the placement leaves its trees, changes and
// is registered again.

struct TileWrite {
    // Holds the checked value of one field; only the member for the written field is meaningful.
    TileKind* kind = nullptr; // tileName
    int32_t integer = 0;      // x, y (MAP), z
    ViewportLength length;    // x, y (MENU)
    uint32_t transform = 0;   // transform
};

// Checks the value in slot 3 before the placement changes, so a bad value raises an error and
// leaves the placement registered and unchanged.
TileWrite checkWrite(lua_State* L, TilePlacement& placement, TileField field) {
    TileWrite write;
    Canvas& canvas = canvasOf(placement);
    switch (field) {
    case TILE_NAME: {
        const char* name = luaL_checkstring(L, 3);
        const Tile* tile = nullptr;
        // The name is resolved before findOrAddKind, so a bad name adds no kind to the canvas.
        if (const char* reason = resolveTileName(&canvas, name, &tile))
            luaL_argerror(L, 3, lua_pushfstring(L, "Error with tile name %s: %s", name, reason));
        write.kind = findOrAddKind(canvas, name);
        // An existing kind keeps the tile it already resolved.
        if (!write.kind->tile) write.kind->tile = tile;
        break;
    }
    case TILE_X:
    case TILE_Y:
        if (canvas.kind == CANVAS_MAP) {
            write.integer = checkInt32(L, 3);
        } else {
            assignLength(L, 3, write.length, field == TILE_X ? AXIS_HORIZONTAL : AXIS_VERTICAL,
                         false);
        }
        break;
    case TILE_Z:
        write.integer = checkInt32(L, 3);
        break;
    case TILE_TRANSFORM:
        // A string must parse as a transform. A nil leaves transform 0, and any other type is an
        // error.
        if (lua_type(L, 3) == LUA_TSTRING) {
            if (!parseTransformation(lua_tostring(L, 3), write.transform))
                luaL_argerror(L, 3, "Failed to interpret string as a transform");
        } else if (!lua_isnil(L, 3)) {
            luaL_typerror(L, 3, "string or nil");
        }
        break;
    default:
        break;
    }
    return write;
}

void applyWrite(TilePlacement& placement, TileField field, const TileWrite& write) {
    Canvas& canvas = canvasOf(placement);
    // Every write through applyWrite advances the canvas revision, even one that stores an equal
    // value.
    ++canvas.revision;
    switch (field) {
    case TILE_NAME:
        changePlacementKind(canvas, placement, write.kind);
        break;
    case TILE_X:
        if (canvas.kind == CANVAS_MAP)
            placement.column = write.integer;
        else
            placement.x = write.length;
        break;
    case TILE_Y:
        if (canvas.kind == CANVAS_MAP)
            placement.row = write.integer;
        else
            placement.y = write.length;
        break;
    case TILE_Z:
        placement.z = write.integer;
        // A new z gets its layer made here.
        ensureLayer(canvas, write.integer);
        break;
    case TILE_TRANSFORM:
        placement.transform = write.transform;
        break;
    default:
        break;
    }
}

int tileNewIndex(lua_State* L) {
    TilePlacement& placement = checkTile(L);
    // Trimming to 3 slots makes slot 3 nil when no value was given, so a missing transform reads
    // as nil.
    lua_settop(L, 3);
    const TileField field = tileField(L);
    if (field == TILE_ANIMATION || field == TILE_OTHER) return luaL_argerror(L, 2, "Invalid index");
    // Visibility goes through setPlacementVisible and skips the unregister, revision and register
    // path.
    if (field == TILE_VISIBLE) {
        setPlacementVisible(placement, lua_toboolean(L, 3));
        return 0;
    }
    const TileWrite write = checkWrite(L, placement, field);
    Canvas& canvas = canvasOf(placement);
    // The placement leaves the grid before its key or cells change and returns with the new ones.
    // Both steps are skipped while the canvas is detached.
    if (canvas.attached) unregisterPlacement(canvas, placement);
    applyWrite(placement, field, write);
    if (canvas.attached) registerPlacement(canvas, placement);
    // A rename to a static tile marks the cached animation element stale, since that kind has no
    // animation.
    if (field == TILE_NAME && write.kind->tile && write.kind->tile->kind != TILE_ANIMATED)
        staleCachedElement(L, placement.animationHandle);
    return 0;
}

constexpr luaL_Reg kTileMethods[] = {{"Remove", tileRemove}};

} // namespace

// Reads go by position, length and iteration. Writes go to the generic elementNewIndex.
const ElementType kCanvasTileContainerType{
    .name = "canvas tile container",
    .index = tilesIndex,
    .newindex = elementNewIndex,
    .gc = elementGc,
    .len = tilesLength,
    .geti = tilesGeti,
};

const ElementType kCanvasTileType{
    .name = "canvas tile",
    .index = tileIndex,
    .newindex = tileNewIndex,
    .gc = elementGc,
    .methods = kTileMethods,
};

// The handle is cached in placement.handle and passed to pushCachedElement on every push.
void pushTileHandle(lua_State* L, TilePlacement& placement) {
    pushCachedElement(L, placement.handle, kCanvasTileType, &placement);
}

} // namespace qm
