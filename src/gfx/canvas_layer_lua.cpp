// The "canvas layer container" (layers by name; a table makes a layer, nil deletes one)
// and the "canvas layer" (z and parallaxSpeed).
#include <cstring>
#include <string>

#include "core/error.h"
#include "defs/definition_tree.h"
#include "defs/lua_definitions.h"
#include "defs/scalars.h"
#include "defs/value_messages.h"
#include "gfx/canvas.h"
#include "gfx/canvas_lua.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"

namespace qm {
namespace {

CanvasLayers& checkLayers(lua_State* L) {
    return *static_cast<CanvasLayers*>(checkElement(L, 1, kCanvasLayerContainerType)->record);
}

CanvasLayer& checkLayer(lua_State* L) {
    return *static_cast<CanvasLayer*>(checkElement(L, 1, kCanvasLayerType)->record);
}

// The layer named by the string at index 2, or null (also for keys that are no strings).
CanvasLayer* layerNamed(lua_State* L, const CanvasLayers& layers) {
    // Numbers and other non-string keys give null, so reading them yields nil, not an error.
    if (lua_type(L, 2) != LUA_TSTRING) return nullptr;
    return findLayerByName(*layers.canvas, lua_tostring(L, 2));
}

int layersIndex(lua_State* L) {
    CanvasLayers& layers = checkLayers(L);
    if (CanvasLayer* layer = layerNamed(L, layers)) {
        pushLayerHandle(L, *layer);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Bundles the canvas and the layer being filled for the tree walk's void* target.
struct LayerReading {
    Canvas* canvas;
    CanvasLayer* layer;
};

// Each property is read at depth 0 through readLayerEntry, so the script table keeps the same key
// rules and z check as a LAYERS block.
void readLayerProperty(void* target, PropertyPath& path) {
    auto* reading = static_cast<LayerReading*>(target);
    readLayerEntry(*reading->canvas, *reading->layer, path, 0);
}

// Reads the table at index 3 like a LAYERS entry into a layer that joins the canvas only
// when the whole table reads and has a z; any error is the script's, with its message.
void createLayerFromTable(lua_State* L, Canvas& canvas, const char* name) {
    // The layer is local until addLayer; on any error it is dropped and the canvas is untouched.
    CanvasLayer layer{&canvas, name, kUnsetInteger, kUnsetInteger, CachedElement()};
    LayerReading reading{&canvas, &layer};
    DefinitionTree tree;
    definitionTreeCreate(tree, name, nullptr);
    // failures lists the error kinds guardWork catches into message instead of letting them
    // escape.
    constexpr GuardRule rule{.mask = 0, .failures = ERROR_RECOVERABLE | ERROR_WARNING};
    std::string message;
    bool read = guardWork(
        rule,
        [&] {
            tableToDefinitionTree(L, 3, tree, -1);
            walkDefinitionTree(tree, &reading, readLayerProperty);
            // z is required; parallaxSpeed may be left out and takes the default below.
            if (layer.z == kUnsetInteger) missingEssentialFor("z value");
        },
        &message);
    // The tree is destroyed before the possible raise, so it is freed on both paths.
    definitionTreeDestroy(tree);
    if (!read) raiseGuardError(L, rule, message);
    if (layer.parallaxSpeed == kUnsetInteger) layer.parallaxSpeed = kDefaultParallaxSpeed;
    addLayer(canvas, name, layer.z, layer.parallaxSpeed);
}

int layersNewIndex(lua_State* L) {
    CanvasLayers& layers = checkLayers(L);
    // Cutting the stack to 3 makes a missing value read as nil.
    lua_settop(L, 3);
    const char* name = luaL_checkstring(L, 2);
    CanvasLayer* layer = findLayerByName(*layers.canvas, name);
    const int valueType = lua_type(L, 3);
    if (layer) {
        // An existing name accepts only nil, which deletes the layer; a table there is an argument
        // error, never a replacement.
        if (valueType != LUA_TNIL) luaL_argerror(L, 3, "Cannot overwrite existing layers");
        deleteLayer(*layers.canvas, layer);
        return 0;
    }
    // nil for a name that has no layer does nothing.
    if (valueType == LUA_TNIL) return 0;
    if (valueType != LUA_TTABLE) luaL_typerror(L, 3, "table or nil");
    createLayerFromTable(L, *layers.canvas, name);
    return 0;
}

// pairs: (name, layer) in list order.
int layersNext(lua_State* L) {
    CanvasLayers& layers = checkLayers(L);
    std::size_t next = 0;
    if (!lua_isnil(L, 2)) {
        CanvasLayer* current = layerNamed(L, layers);
        while (next < layers.list.size() && layers.list[next] != current)
            ++next;
        ++next;
    }
    if (next >= layers.list.size()) return 0;
    CanvasLayer& layer = *layers.list[next];
    lua_pushstring(L, layer.name.c_str());
    pushLayerHandle(L, layer);
    return 2;
}

enum LayerField { LAYER_Z, LAYER_PARALLAX, LAYER_NONE };

LayerField layerField(lua_State* L) {
    // Non-string keys become the empty string, which matches no field.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "z") == 0) return LAYER_Z;
    if (std::strcmp(key, "parallaxSpeed") == 0) return LAYER_PARALLAX;
    return LAYER_NONE;
}

int layerIndex(lua_State* L) {
    CanvasLayer& layer = checkLayer(L);
    switch (layerField(L)) {
    case LAYER_Z:
        lua_pushinteger(L, layer.z);
        return 1;
    case LAYER_PARALLAX:
        lua_pushinteger(L, layer.parallaxSpeed);
        return 1;
    case LAYER_NONE:
        break;
    }
    return luaL_argerror(L, 2, "Invalid index");
}

int layerNewIndex(lua_State* L) {
    CanvasLayer& layer = checkLayer(L);
    const LayerField field = layerField(L);
    if (field == LAYER_NONE) return luaL_argerror(L, 2, "Invalid index");
    // The value must fit 32 bits before either setter runs.
    const int32_t value = checkInt32(L, 3);
    if (field == LAYER_PARALLAX) {
        setLayerParallax(*layer.canvas, &layer, value);
        return 0;
    }
    // z must stay unique: setting a layer to its own current z also fails, since findLayerByZ
    // finds the layer itself.
    if (findLayerByZ(*layer.canvas, value))
        return luaL_argerror(L, 3, "z value already exists in canvas");
    setLayerZ(*layer.canvas, &layer, value);
    return 0;
}

} // namespace

// Indexing gives layers by name, assigning creates or deletes them, and next lets pairs walk them.
const ElementType kCanvasLayerContainerType{
    .name = "canvas layer container",
    .index = layersIndex,
    .newindex = layersNewIndex,
    .gc = elementGc,
    .next = layersNext,
};

const ElementType kCanvasLayerType{
    .name = "canvas layer",
    .index = layerIndex,
    .newindex = layerNewIndex,
    .gc = elementGc,
};

void pushLayerHandle(lua_State* L, CanvasLayer& layer) {
    pushCachedElement(L, layer.handle, kCanvasLayerType, &layer);
}

} // namespace qm
