#include "script/globals.h"

#include <string>

#include "core/error.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/lua_util.h"
#include "script/paths.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FE7E01B80DDAEBD";

// The registered type tells what the value stands for; a value it does not recognise is an
// internal inconsistency.
const char* describedBy(lua_State* L, const ElementType* type, int index) {
    const char* text = type && type->describe ? type->describe(L, index) : nullptr;
    if (!text) FATAL_BARE();
    return text;
}

// The registered type with a numeric "type" field that the value at index is of, or null.
const ElementType* numberedTypeOf(lua_State* L, int index) {
    for (const ElementType* type : scriptState().types) {
        if (type->numericTypeField && testElement(L, index, *type)) return type;
    }
    return nullptr;
}

// The metatable's "type": its string, or null. A number counts only on a metatable the
// engine registered (the object "element", whose field is 1), which numbered then names; on
// a metatable a script made (newproxy(true)) it means nothing.
const char* metatableTypeName(lua_State* L, int index, const ElementType*& numbered) {
    numbered = nullptr;
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_pushstring(L, "type");
    lua_rawget(L, -2);
    const char* name = nullptr;
    if (lua_type(L, -1) == LUA_TSTRING) {
        // The metatable keeps the string alive as long as the value at index has it.
        name = lua_tostring(L, -1);
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        numbered = numberedTypeOf(L, index);
        if (numbered && lua_tonumber(L, -1) != 1) FATAL_BARE();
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
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        return describedBy(L, findElementType("material"), index);
    if (lua_type(L, index) == LUA_TUSERDATA) {
        const ElementType* numbered = nullptr;
        if (const char* name = metatableTypeName(L, index, numbered)) return name;
        if (numbered) return describedBy(L, numbered, index);
    }
    return luaL_typename(L, index);
}

} // namespace qm
