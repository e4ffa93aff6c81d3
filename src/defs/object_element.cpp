/*
 * Gives each GameObject a Lua userdata handle of type "element" and answers scripts' reads of it.
 * pushObjectElement makes the userdata once and caches it in the object's registry reference, so
 * later pushes return the same value. staleObjectElement hands that reference to
 * staleCachedElement and clears it. The index metamethod serves "name" and "metadata" itself and
 * passes other keys of an OBJECT to its type's field handler, while objectElementData gives engine
 * code the definition back after checking staleness and both type codes.
 */
#include "defs/object_element.h"

#include <lua.hpp>

#include <cstring>

#include "defs/object_handlers.h"
#include "defs/object_types.h"
#include "script/element.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr const char* kTypeName = "element";

// The generic handle first, so that staleness is marked the engine's usual way; the types
// are copied so that a stale element still tells what it was.
struct ObjectElement {
    ElementUserdata handle; // record: the GameObject
    uint32_t abstractType;
    uint32_t concreteType;
};

ObjectElement* toElement(lua_State* L, int index) {
    return static_cast<ObjectElement*>(testUserdata(L, index, kTypeName));
}

GameObject& checkObject(lua_State* L) {
    checkElement(L, 1, kObjectElementType);
    return *static_cast<GameObject*>(toElement(L, 1)->handle.record);
}

void pushObjectMetadata(lua_State* L, const GameObject& object) {
    const ObjectHandlers* handlers = findObjectHandlers(object.abstractType, object.concreteType);
    if (!handlers || !handlers->metadata) {
        lua_pushnil(L);
        return;
    }
    // The handler yields the RegistryRef of the object's METADATA table, and its push puts that
    // table on the stack.
    handlers->metadata(object).push(L);
}

// The fields a type adds (a game's "art", a tileset's "tiles") come from its handlers.
bool ownField(lua_State* L, GameObject& object, const char* key) {
    const ObjectHandlers* handlers = findObjectHandlers(object.abstractType, object.concreteType);
    return handlers && handlers->field && handlers->field(L, object, key);
}

int elementIndexHandler(lua_State* L) {
    GameObject& object = checkObject(L);
    // A non-string key becomes "", which matches neither built-in key and goes on to the rules
    // below like any other unknown key.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    bool isObject = object.abstractType == ABSTRACT_OBJECT;
    if (std::strcmp(key, "name") == 0) {
        lua_pushstring(L, object.name ? object.name : "");
    } else if (std::strcmp(key, "metadata") == 0) {
        pushObjectMetadata(L, object);
    } else if (!isObject || !ownField(L, object, key)) {
        return luaL_argerror(L, 2, "Invalid index");
    }
    return 1;
}

// Only called for two distinct userdata: equal when both show the same object data.
int elementEqual(lua_State* L) {
    ObjectElement* a = toElement(L, 1);
    ObjectElement* b = toElement(L, 2);
    // Elements compare by definition pointer. The stale checks come first in the && chain, so a
    // stale element's record is never read and makes the pair unequal.
    bool equal = a && b && !a->handle.stale && !b->handle.stale &&
                 static_cast<GameObject*>(a->handle.record)->definition ==
                     static_cast<GameObject*>(b->handle.record)->definition;
    lua_pushboolean(L, equal);
    return 1;
}

const char* describeElement(lua_State* L, int index) {
    ObjectElement* element = toElement(L, index);
    if (!element) return nullptr;
    // Uses the types copied into the userdata, not the record, so a stale element still describes
    // itself after its GameObject was reset.
    return elementTypeName(element->abstractType, element->concreteType);
}

} // namespace

const ElementType kObjectElementType{
    .name = kTypeName,
    .numericTypeField = true,
    .index = elementIndexHandler,
    .eq = elementEqual,
    .describe = describeElement,
};

void pushObjectElement(lua_State* L, GameObject& object) {
    // A cached element is fetched from the registry, so every push for one object yields the same
    // Lua value.
    if (object.scriptReference != kEmptyRefId) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, object.scriptReference);
        return;
    }
    auto* element = static_cast<ObjectElement*>(lua_newuserdata(L, sizeof(ObjectElement)));
    *element = {{&object, false}, object.abstractType, object.concreteType};
    luaL_getmetatable(L, kTypeName);
    lua_setmetatable(L, -2);
    // luaL_ref pops what it stores, so the userdata is duplicated first to leave one copy on the
    // stack as the result.
    lua_pushvalue(L, -1);
    object.scriptReference = luaL_ref(L, LUA_REGISTRYINDEX);
}

void staleObjectElement(GameObject& object) {
    // Without a Lua state there is nothing to mark, and the reference is only forgotten.
    if (lua_State* L = scriptState().lua) staleCachedElement(L, object.scriptReference);
    object.scriptReference = kEmptyRefId;
}

void* objectElementData(lua_State* L, int index, uint32_t concreteType) {
    ObjectElement* element = toElement(L, index);
    if (!element || element->handle.stale) return nullptr;
    // An INSTANCE or another concrete type yields null, the same as a non-element, so callers
    // cannot tell these cases apart.
    if (element->abstractType != ABSTRACT_OBJECT || element->concreteType != concreteType)
        return nullptr;
    return static_cast<GameObject*>(element->handle.record)->definition;
}

} // namespace qm
