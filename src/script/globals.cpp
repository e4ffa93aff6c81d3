#include "script/globals.h"

#include <string>

#include "core/error.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/lua_util.h"
#include "script/paths.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FE7E01B80DDAEBD";

// The registered type of that name tells what the value stands for; a value it does not
// recognise (or a type not registered) is an internal inconsistency.
const char* describedBy(lua_State* L, const char* typeName, int index) {
    const ElementType* type = findElementType(typeName);
    const char* text = type && type->describe ? type->describe(L, index) : nullptr;
    if (!text) FATAL_BARE();
    return text;
}

// The metatable's "type": its string, or null. The integer 1 marks the object "element";
// any other number is an inconsistency.
const char* metatableTypeName(lua_State* L, int index, bool& objectElement) {
    objectElement = false;
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_pushstring(L, "type");
    lua_rawget(L, -2);
    const char* name = nullptr;
    if (lua_type(L, -1) == LUA_TSTRING) {
        // The metatable keeps the string alive as long as the value at index has it.
        name = lua_tostring(L, -1);
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        if (lua_tonumber(L, -1) != 1) FATAL_BARE();
        objectElement = true;
    }
    lua_pop(L, 2);
    return name;
}

int etype(lua_State* L) {
    luaL_checkany(L, 1);
    lua_pushstring(L, elementTypeName(L, 1));
    return 1;
}

int absPath(lua_State* L) {
    const char* name = "";
    if (!lua_isnoneornil(L, 1)) {
        if (lua_type(L, 1) != LUA_TSTRING) luaL_typerror(L, 1, "string or nil");
        name = lua_tostring(L, 1);
    }
    std::string path = resolvePath(name);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

} // namespace

void registerEngineGlobals(lua_State* L) {
    lua_register(L, "EType", etype);
    lua_register(L, "AbsPath", absPath);
    lua_pushstring(L, kEngineVersion);
    lua_setglobal(L, "ENGINE_VERSION");
}

const char* elementTypeName(lua_State* L, int index) {
    index = absoluteIndex(L, index);
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA) return describedBy(L, "material", index);
    if (lua_type(L, index) == LUA_TUSERDATA) {
        bool objectElement = false;
        if (const char* name = metatableTypeName(L, index, objectElement)) return name;
        if (objectElement) return describedBy(L, "element", index);
    }
    return luaL_typename(L, index);
}

} // namespace qm
