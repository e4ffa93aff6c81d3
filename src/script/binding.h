#pragma once
// The binding kit: the one way engine code and scripts meet.
//
// A C function bound to Lua may call engine code that raises. Such work runs inside a
// guard: a recovery frame that catches the raise, after which the guard leaves the frame
// and only then raises the Lua error, so no engine unwind ever crosses a Lua call and no
// Lua error passes through an open frame. Classes the rule does not name as failures
// (an unmasked warning where only recoverable errors are expected) are fatal, as a raise
// the caller did not plan for.
//
// The rest of the kit is the small glue every binding needs: the global "self" around a
// trigger, and a field of a table the engine holds by reference.
#include <lua.hpp>

#include <cstdint>
#include <string>

#include "core/error.h"
#include "script/registry_ref.h"

namespace qm {

// How a guard treats what its work raises.
struct GuardRule {
    int arg = 0;                      // the argument the error is about; 0: a plain error
    const char* fallback = "";        // the message when the raise carried none
    uint32_t mask = ERROR_WARNING;    // classes the work may raise without unwinding
    int failures = ERROR_RECOVERABLE; // classes that become the Lua error; others fatal
};

namespace detail {
// The class of an unwind that reached the guard: 0 when it is a failure of the rule (the
// message is then in message), fatal otherwise.
bool guardFailed(int errorClass, const GuardRule& rule, std::string& message);
} // namespace detail

// Runs work in a recovery frame. True when it completed; false after a failure of the
// rule, with the raise's message (or the rule's fallback) in message when one is given.
// For work that must be undone before the Lua error is raised.
template <class Work>
bool guardWork(const GuardRule& rule, Work&& work, std::string* message = nullptr) {
    int errorClass = tryFrame(rule.mask, nullptr, std::forward<Work>(work));
    std::string ignored;
    return !detail::guardFailed(errorClass, rule, message ? *message : ignored);
}

// The Lua error for a failed guard: the argument error on rule.arg, or a plain error with
// the caller's position when the rule names no argument.
[[noreturn]] void raiseGuardError(lua_State* L, const GuardRule& rule, const std::string& message);

// Runs work; a failure becomes the Lua error of the rule once the frame is closed.
template <class Work> void guard(lua_State* L, const GuardRule& rule, Work&& work) {
    std::string message;
    if (!guardWork(rule, std::forward<Work>(work), &message)) raiseGuardError(L, rule, message);
}

// Sets the global "self" to the value of the reference (any owner: a plain reference or a
// cached element), or to nil when it is empty.
template <void (*Drop)(lua_State*, int)> void setSelf(lua_State* L, const BasicRef<Drop>& ref) {
    ref.push(L);
    lua_setglobal(L, "self");
}

// "self" is the value of the reference while the scope lasts, and nil after it: what a
// stage's scripts see while the stage runs them.
class SelfScope {
  public:
    template <void (*Drop)(lua_State*, int)>
    SelfScope(lua_State* L, const BasicRef<Drop>& ref) : L_(L) {
        setSelf(L, ref);
    }
    ~SelfScope() { setSelf(L_, RegistryRef()); }
    SelfScope(const SelfScope&) = delete;
    SelfScope& operator=(const SelfScope&) = delete;

  private:
    lua_State* L_;
};

// Pops the value on top of the stack into field of the table held by the reference.
void setReferencedField(lua_State* L, const RegistryRef& ref, const char* field);

} // namespace qm
