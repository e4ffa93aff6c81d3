/*
 * Holds the non-template half of the guard kit: it classifies what a guard's frame caught, turns a
 * failure into the Lua error, and stores a value into a referenced table.
 */
#include "script/binding.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5C1E07A93B4D2F6";

} // namespace

namespace detail {

// Zero means the work completed. A class outside rule.failures is fatal. For any other class, an
// empty latest message falls back to rule.fallback.
bool guardFailed(int errorClass, const GuardRule& rule, std::string& message) {
    if (errorClass == 0) return false;
    if ((errorClass & rule.failures) == 0) FRAME_FATAL();
    const char* raised = latestMessage();
    message = *raised ? raised : rule.fallback;
    return true;
}

} // namespace detail

void raiseGuardError(lua_State* L, const GuardRule& rule, const std::string& message) {
    // The message is copied onto the Lua stack so its text outlives the C++ string when the error
    // jumps. luaL_argerror raises, so luaL_error is reached only when the rule names no argument.
    lua_pushlstring(L, message.data(), message.size());
    if (rule.arg > 0) luaL_argerror(L, rule.arg, lua_tostring(L, -1));
    luaL_error(L, "%s", lua_tostring(L, -1));
    __builtin_unreachable();
}

void setReferencedField(lua_State* L, const RegistryRef& ref, const char* field) {
    ref.push(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

} // namespace qm
