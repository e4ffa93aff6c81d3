/*
 * Keeps script functions as registry references and runs them: a counted reference pairs a
 * registry slot with a count in the kReferenceCountsKey table, hand-over values wait in the
 * kHandOverKey table until takeOver moves them to the registry, and callFunction runs a reference
 * under luaMessageHandler, which names the site compileScript recorded.
 */
#include "script/refs.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/scan.h"
#include "script/binding.h"
#include "script/lua_state.h"
#include "script/lua_util.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "BF579179E584B22";

void pushRegistryTable(lua_State* L, const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (!lua_istable(L, -1)) FATAL_BARE();
}

// A count of 0 removes the entry.
void setCount(lua_State* L, int ref, lua_Integer count) {
    pushRegistryTable(L, kReferenceCountsKey);
    if (count > 0) {
        lua_pushinteger(L, count);
    } else {
        lua_pushnil(L);
    }
    // Writing nil drops the entry, so a freed reference leaves no count.
    lua_rawseti(L, -2, ref);
    lua_pop(L, 1);
}

lua_Integer liveCount(lua_State* L, int ref) {
    pushRegistryTable(L, kReferenceCountsKey);
    lua_rawgeti(L, -1, ref);
    // A missing entry reads as 0, so sharing or releasing a reference that was never counted, or
    // is already freed, is fatal.
    lua_Integer count = lua_type(L, -1) == LUA_TNUMBER ? lua_tointeger(L, -1) : 0;
    lua_pop(L, 2);
    if (count <= 0) FATAL_BARE();
    return count;
}

// A definition's integer syntax; a text that is not one is a recoverable error.
int readDecimalInteger(const char* text) {
    int32_t value = std::numeric_limits<int32_t>::min(); // unset, as a definition's integer
    if (!textToInteger(text, value))
        RAISE(ERROR_RECOVERABLE, "Failed to interpret %s as an integer", text);
    return value;
}

int loadChunk(lua_State* L, const char* text) {
    int status = luaL_loadstring(L, text);
    if (status == LUA_ERRSYNTAX) {
        // The message is copied before the pop, since the string Lua returns is only valid while
        // it stays on the stack.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        RAISE(ERROR_RECOVERABLE, "%s", message.c_str());
    }
    if (status != 0) FATAL_BARE();
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The site of the innermost function on the stack that a definition's script made.
const std::string* runningChunkSite(lua_State* L) {
    const auto& sites = scriptState().chunkSites;
    if (sites.empty()) return nullptr;
    lua_Debug frame;
    // Level 0 is the innermost frame; luaL_loadstring names a chunk by its own text, which is why
    // the sites are keyed by text and the first match going outward wins.
    for (int level = 0; lua_getstack(L, level, &frame); ++level) {
        if (!lua_getinfo(L, "S", &frame) || !frame.source) continue;
        auto found = sites.find(std::string_view(frame.source));
        if (found != sites.end()) return &found->second;
    }
    return nullptr;
}

} // namespace

int refTake(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION) FATAL_BARE();
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    setCount(L, ref, 1);
    return ref;
}

void refShare(lua_State* L, int ref) {
    setCount(L, ref, liveCount(L, ref) + 1);
}

void refRelease(lua_State* L, int ref) {
    lua_Integer count = liveCount(L, ref) - 1;
    setCount(L, ref, count);
    if (count == 0) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

CountedRef takeCounted(lua_State* L, int index) {
    return CountedRef::adopt(refTake(L, index));
}

CountedRef shareCounted(lua_State* L, const CountedRef& ref) {
    if (ref.empty()) return {};
    refShare(L, ref.id());
    // Both owners hold one id with the count one higher, so the slot is freed only by the last
    // release.
    return CountedRef::adopt(ref.id());
}

int handOver(lua_State* L, int index, std::string* decimal) {
    // Made absolute first, because pushing the hand-over table would shift a relative index such
    // as -1 onto the table itself.
    index = absoluteIndex(L, index);
    pushRegistryTable(L, kHandOverKey);
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, -2);
    lua_pop(L, 1);
    if (decimal) *decimal = std::to_string(ref);
    return ref;
}

int takeOver(lua_State* L, int ref, int expectedType) {
    pushRegistryTable(L, kHandOverKey);
    lua_rawgeti(L, -1, ref);
    if (expectedType != -1 && lua_type(L, -1) != expectedType) FATAL_BARE();
    // luaL_ref pops the value, leaving the hand-over table on top for luaL_unref to free the old
    // slot in.
    int taken = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_unref(L, -1, ref);
    lua_pop(L, 1);
    return taken;
}

int compileScript(lua_State* L, const char* text, const std::string& site) {
    if (!text) FATAL_BARE();
    int reference = kEmptyRefId;
    // A text that parses as an integer is taken over as a handed-over function; a recoverable
    // parse failure means it is a chunk instead, so "12" takes slot 12 while "return 1" is
    // compiled.
    int cls = tryFrame(0, nullptr,
                       [&] { reference = takeOver(L, readDecimalInteger(text), LUA_TFUNCTION); });
    if (cls == ERROR_RECOVERABLE) {
        reference = loadChunk(L, text);
        if (!site.empty()) scriptState().chunkSites.emplace(text, site);
    } else if (cls != 0) {
        FRAME_FATAL();
    }
    setCount(L, reference, 1);
    return reference;
}

int compileScriptFromLua(lua_State* L, const char* text) {
    int reference = kEmptyRefId;
    guard(L, {.mask = 0}, [&] { reference = compileScript(L, text); });
    return reference;
}

void callFunction(lua_State* L, int ref, int nargs) {
    // With 5 values and nargs 2, handler is 4: the handler goes to 4, the function to 5 and the
    // arguments to 6 and 7, which lua_pcall consumes with the function.
    int handler = lua_gettop(L) - nargs + 1;
    lua_pushcfunction(L, luaMessageHandler);
    lua_insert(L, handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_insert(L, handler + 1);
    if (lua_pcall(L, nargs, 0, handler) != 0) {
        const char* message = lua_tostring(L, -1);
        FATAL("%s", message ? message : "");
    }
    lua_pop(L, 1);
}

int luaMessageHandler(lua_State* L) {
    // The traceback passes anything but a string through unchanged; the report needs text.
    if (!lua_isstring(L, 1)) {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        lua_replace(L, 1);
    }
    if (const std::string* site = runningChunkSite(L)) {
        lua_pushfstring(L, "%s\n  in %s", lua_tostring(L, 1), site->c_str());
        lua_replace(L, 1);
    }
    scriptState().refs.traceback.push(L);
    lua_pushthread(L);
    lua_pushvalue(L, 1);
    // debug.traceback gets the thread, the message and level 2, so the listing starts below the
    // traceback call and this handler.
    lua_pushinteger(L, 2);
    lua_call(L, 3, 1);
    std::string context = activeContext(L);
    lua_pushfstring(L, "Unhandled Lua runtime error\n%s\nActive context at the time of error: %s",
                    lua_tostring(L, -1), context.c_str());
    return 1;
}

} // namespace qm
