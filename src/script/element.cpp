/*
 * Builds the Lua metatables for engine element types and the handlers behind them. Each element is
 * a userdata holding a record pointer and a stale flag. Each handler is a C closure whose only
 * upvalue is its ElementType, so a single handler function serves every type. Reads go to the
 * backing table first, then to the field getters, then to the "intcom" methods. Writes go to the
 * "newindexmask" table first, then to the backing table, and otherwise raise the read-only error.
 * Cached elements live in the registry, so Lua sees the same userdata for a record until the
 * engine marks it stale. The stored pairs, ipairs and read-only functions must exist before the
 * first registration.
 */
#include "script/element.h"

#include <cstring>
#include <utility>

#include "core/error.h"
#include "core/name_table.h"
#include "core/text.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "72C9C99854B78A7";

// The metamethods an ElementType may give, with the metatable field each one fills.
struct HandlerSlot {
    const char* field;
    lua_CFunction ElementType::*member;
};
// Pointers to members let registration install each handler a type sets, in one loop; a null
// member leaves that metamethod unset.
constexpr HandlerSlot kHandlerSlots[] = {
    {"__index", &ElementType::index}, {"__newindex", &ElementType::newindex},
    {"__gc", &ElementType::gc},       {"__tostring", &ElementType::tostring},
    {"__eq", &ElementType::eq},       {"__len", &ElementType::len},
};

// Only the type's address is captured, so the ElementType must outlive every closure made from it;
// handlerType reads it back from upvalue 1.
void pushHandler(lua_State* L, const ElementType& type, lua_CFunction handler) {
    lua_pushlightuserdata(L, const_cast<ElementType*>(&type));
    lua_pushcclosure(L, handler, 1);
}

void setHandler(lua_State* L, int metatable, const char* field, const ElementType& type,
                lua_CFunction handler) {
    pushHandler(L, type, handler);
    lua_setfield(L, metatable, field);
}

// The set-up stores these before any type is registered; a type registered earlier would
// miss its iteration functions.
void pushStored(lua_State* L, const RegistryRef& ref) {
    if (ref.empty()) FATAL_BARE();
    ref.push(L);
}

// A type with next but no pairs of its own gets the shared pairs function, which looks up this
// "next" field. __ipairs is installed only when the type gives geti.
void setIteration(lua_State* L, int metatable, const ElementType& type) {
    const LuaReferences& refs = scriptState().refs;
    if (type.next) setHandler(L, metatable, "next", type, type.next);
    if (type.pairs) {
        setHandler(L, metatable, "__pairs", type, type.pairs);
    } else if (type.next) {
        pushStored(L, refs.genericPairs);
        lua_setfield(L, metatable, "__pairs");
    }
    if (type.geti) {
        setHandler(L, metatable, "geti", type, type.geti);
        pushStored(L, refs.genericIpairs);
        lua_setfield(L, metatable, "__ipairs");
    }
}

// Keys are field names or integers. A key without a setter maps to the shared read-only raiser, so
// writing it raises instead of reaching the backing table. writeThroughMask reads this table with
// a raw lookup.
void setMask(lua_State* L, int metatable, const ElementType& type) {
    if (type.mask.empty()) return;
    lua_newtable(L);
    for (const MaskEntry& entry : type.mask) {
        if (entry.field) {
            lua_pushstring(L, entry.field);
        } else {
            lua_pushinteger(L, entry.key);
        }
        if (entry.setter) {
            pushHandler(L, type, entry.setter);
        } else {
            pushStored(L, scriptState().refs.readOnlyRaiser);
        }
        lua_rawset(L, -3);
    }
    lua_setfield(L, metatable, "newindexmask");
}

// Methods sit in "intcom", which elementIndex consults only after the backing table and the field
// getters.
void setMethods(lua_State* L, int metatable, const ElementType& type) {
    if (type.methods.empty()) return;
    lua_newtable(L);
    for (const luaL_Reg& method : type.methods) {
        pushHandler(L, type, method.func);
        lua_setfield(L, -2, method.name);
    }
    lua_setfield(L, metatable, "intcom");
}

// staleName, when set, replaces name in the message, which is raised as an argument error on arg.
[[noreturn]] void raiseStale(lua_State* L, int arg, const ElementType& type) {
    lua_pushfstring(L, "Stale %s", type.staleName ? type.staleName : type.name);
    luaL_argerror(L, arg, lua_tostring(L, -1));
    __builtin_unreachable();
}

// Pushes the element's backing table; false (nothing pushed) when it has none.
bool pushBackingTable(lua_State* L, const ElementType& type, const ElementUserdata* element) {
    // backingTable maps the record to a registry id; kEmptyRefId means the record currently has no
    // table.
    if (!type.backingTable) return false;
    int id = type.backingTable(element->record);
    if (id == kEmptyRefId) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, id);
    return true;
}

// The field named by the key at index, or -1. Keys with an embedded zero name no field.
int findField(lua_State* L, int index, const ElementType& type) {
    if (type.fieldNames.empty() || lua_type(L, index) != LUA_TSTRING) return -1;
    size_t length = 0;
    const char* key = lua_tolstring(L, index, &length);
    // The index found here also selects the getter at the same position, which is why registration
    // requires fieldNames and fieldGetters to have the same size.
    return wordIndex(std::string_view(key, length), type.fieldNames);
}

} // namespace

// Fatal when the name is missing, the field lists differ in size, or a metatable of that name
// already exists. A __metatable of false makes getmetatable in Lua return false and setmetatable
// refuse. The complete hook runs last, so it can override any field set before it.
void registerElementType(lua_State* L, const ElementType& type) {
    if (!type.name || type.fieldNames.size() != type.fieldGetters.size()) FATAL_BARE();
    if (!luaL_newmetatable(L, type.name)) FATAL_BARE();
    int metatable = lua_gettop(L);
    if (type.numericTypeField) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushstring(L, type.name);
    }
    lua_setfield(L, metatable, "type");
    lua_pushboolean(L, 0);
    lua_setfield(L, metatable, "__metatable");
    for (const HandlerSlot& slot : kHandlerSlots) {
        if (lua_CFunction handler = type.*slot.member)
            setHandler(L, metatable, slot.field, type, handler);
    }
    setIteration(L, metatable, type);
    setMask(L, metatable, type);
    setMethods(L, metatable, type);
    if (type.complete) type.complete(L, metatable);
    // Drops the metatable along with anything the complete hook left above it.
    lua_settop(L, metatable - 1);
    scriptState().types.push_back(&type);
}

const ElementType* findElementType(const char* name) {
    // A linear search in registration order; nullptr when no type has that name.
    for (const ElementType* type : scriptState().types) {
        if (std::strcmp(type->name, name) == 0) return type;
    }
    return nullptr;
}

const ElementType& handlerType(lua_State* L) {
    const void* type = lua_touserdata(L, lua_upvalueindex(1));
    if (!type) FATAL_BARE();
    return *static_cast<const ElementType*>(type);
}

void* testUserdata(lua_State* L, int index, const char* typeName) {
    // The element's metatable is compared by identity with the registered one, and both are popped
    // either way. A type name never registered pushes nil, which never matches.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    luaL_getmetatable(L, typeName);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? lua_touserdata(L, index) : nullptr;
}

ElementUserdata* testElement(lua_State* L, int index, const ElementType& type) {
    return static_cast<ElementUserdata*>(testUserdata(L, index, type.name));
}

ElementUserdata* checkElement(lua_State* L, int arg, const ElementType& type) {
    ElementUserdata* element = testElement(L, arg, type);
    // luaL_typerror raises, so the stale check only ever sees a matching element.
    if (!element) luaL_typerror(L, arg, type.name);
    if (element->stale) raiseStale(L, arg, type);
    return element;
}

ElementUserdata* newElement(lua_State* L, const ElementType& type, void* record) {
    // The new userdata is left on top of the stack. newElement is fatal when the type's metatable
    // was never registered.
    auto* element = static_cast<ElementUserdata*>(lua_newuserdata(L, sizeof(ElementUserdata)));
    element->record = record;
    element->stale = false;
    luaL_getmetatable(L, type.name);
    if (!lua_istable(L, -1)) FATAL_BARE();
    lua_setmetatable(L, -2);
    return element;
}

void dropCachedElement(lua_State* L, int id) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, id);
    // Marking the userdata stale makes later use from Lua raise "Stale …" through checkElement. It
    // also stops elementGc from calling release for it.
    if (auto* element = static_cast<ElementUserdata*>(lua_touserdata(L, -1))) element->stale = true;
    lua_pop(L, 1);
    // Freeing the registry slot lets Lua collect the userdata once no script holds it.
    luaL_unref(L, LUA_REGISTRYINDEX, id);
}

void pushCachedElement(lua_State* L, CachedElement& ref, const ElementType& type, void* record) {
    // Later calls push the same userdata, so an element stays equal to itself across reads. record
    // is used only on the first call.
    if (!ref.empty()) {
        ref.push(L);
        return;
    }
    newElement(L, type, record);
    // One copy goes to the registry and the other stays on the stack as the result.
    lua_pushvalue(L, -1);
    ref = CachedElement::adopt(luaL_ref(L, LUA_REGISTRYINDEX));
}

void staleCachedElement(lua_State* L, CachedElement& ref) {
    if (!ref.empty()) dropCachedElement(L, ref.release());
}

void pushCachedElement(lua_State* L, int& id, const ElementType& type, void* record) {
    // The integer form lends its id to a CachedElement for the call and takes it back afterwards,
    // so id holds the element's registry id on return.
    CachedElement held = CachedElement::adopt(std::exchange(id, kEmptyRefId));
    pushCachedElement(L, held, type, record);
    id = held.release();
}

void staleCachedElement(lua_State* L, int& id) {
    // Resetting id to kEmptyRefId makes a second call do nothing.
    if (id != kEmptyRefId) dropCachedElement(L, std::exchange(id, kEmptyRefId));
}

int elementIndex(lua_State* L) {
    const ElementType& type = handlerType(L);
    ElementUserdata* element = checkElement(L, 1, type);
    // Fixes the key at index 2 and drops extra arguments, so the pushes below land at known
    // positions.
    lua_settop(L, 2);
    if (type.refresh && type.backingTable) type.refresh(L, element->record);
    // When a backing table exists it answers every key, including missing ones, which read as nil;
    // the field getters and methods are then never reached.
    if (pushBackingTable(L, type, element)) {
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        return 1;
    }
    int field = findField(L, 2, type);
    // The getter pushes its results and returns how many there are.
    if (field >= 0) return type.fieldGetters[field](L, element->record);
    // luaL_getmetafield pushes only when the field exists, so a miss leaves nothing to pop.
    if (luaL_getmetafield(L, 1, "intcom")) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
    }
    return luaL_argerror(L, 2, "Invalid index");
}

int elementNewIndex(lua_State* L) {
    const ElementType& type = handlerType(L);
    ElementUserdata* element = checkElement(L, 1, type);
    // Pads to three slots so the key and value are at 2 and 3 even when Lua passed nil.
    lua_settop(L, 3);
    if (writeThroughMask(L, "newindexmask")) return 0;
    if (!pushBackingTable(L, type, element)) raiseReadOnly(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, -3);
    return 0;
}

int elementGc(lua_State* L) {
    const ElementType& type = handlerType(L);
    // Uses luaL_checkudata rather than checkElement, so a stale element reaches the early return
    // instead of raising.
    auto* element = static_cast<ElementUserdata*>(luaL_checkudata(L, 1, type.name));
    // While the state closes, owners may already be gone: nothing is released then.
    if (scriptState().shuttingDown || element->stale) return 0;
    // Setting stale after release means release runs at most once per element.
    if (type.release) type.release(L, element);
    element->stale = true;
    return 0;
}

int elementBackingNext(lua_State* L) {
    const ElementType& type = handlerType(L);
    ElementUserdata* element = checkElement(L, 1, type);
    lua_settop(L, 2);
    if (!pushBackingTable(L, type, element)) return 0;
    lua_pushvalue(L, 2);
    // Returns the next key and value; at the end a single nil ends a generic for. Without a
    // backing table no values are returned, which also ends the loop.
    if (lua_next(L, -2)) return 2;
    lua_pushnil(L);
    return 1;
}

int readTableKey(lua_State* L, const RegistryRef& ref) {
    // The key is taken from index 2. The referenced table stays below the result, and returning 1
    // hands back only the value on top.
    ref.push(L);
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    return 1;
}

void writeTableKey(lua_State* L, const RegistryRef& ref) {
    ref.push(L);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    // Pops the table, leaving the stack as it was.
    lua_settable(L, -3);
    lua_pop(L, 1);
}

int nextTableKey(lua_State* L, const RegistryRef& ref) {
    ref.push(L);
    lua_pushvalue(L, 2);
    if (lua_next(L, -2)) return 2;
    lua_pushnil(L);
    return 1;
}

// Looks the key up raw in the named table of argument 1's metatable. On a hit it calls the entry
// with (object, key, value), and restores the stack on both paths. A read-only raiser entry raises
// from inside that call.
bool writeThroughMask(lua_State* L, const char* maskName) {
    int top = lua_gettop(L);
    if (!lua_getmetatable(L, 1)) return false;
    lua_getfield(L, -1, maskName);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_pushvalue(L, 3);
            lua_call(L, 3, 0);
            lua_settop(L, top);
            return true;
        }
    }
    lua_settop(L, top);
    return false;
}

void raiseReadOnly(lua_State* L) {
    // Through the stored raiser, so that every read-only write reads the same.
    pushStored(L, scriptState().refs.readOnlyRaiser);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
    __builtin_unreachable();
}

int readOnlyRaiser(lua_State* L) {
    // Argument 2 is the key, so the message names the field that was written.
    return luaL_argerror(L, 2, "Tried to write read-only field");
}

int genericPairs(lua_State* L) {
    // Returns the type's next, the object and a nil start key, with nil in place of next when the
    // metatable has none.
    if (!luaL_getmetafield(L, 1, "next")) lua_pushnil(L);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int genericIpairs(lua_State* L) {
    if (!luaL_getmetafield(L, 1, "geti")) lua_pushnil(L);
    lua_pushvalue(L, 1);
    // The control value 0 means the first call the generic for makes to geti receives 0.
    lua_pushinteger(L, 0);
    return 3;
}

} // namespace qm
