#pragma once
// Script functions the engine keeps, and how it runs them.
//
// Counted references: a function the engine keeps (a trigger, an installed script) is a
// registry reference with a count in "0040". Taking one sets the count to 1; sharing it
// (a copied script container) adds one; releasing subtracts one and frees the reference at
// 0. Sharing or releasing a reference whose count is missing or not positive is a fatal
// error without message, so a double release is caught instead of freeing a slot that
// another holder still uses.
//
// Hand-over: values a script passes to the engine (launch arguments, results, functions in
// property tables) wait in "0020" until the engine takes them over into the registry. A
// function written into a definition travels as the decimal text of its "0020" reference,
// which compileScript recognises.
//
// Calls: every script call is protected with the message handler below, and a failure is
// fatal: the report carries "Unhandled Lua runtime error", the traceback and the active
// context. Lua errors therefore never reach engine code.
#include <lua.hpp>

#include <string>

#include "script/registry_ref.h"

namespace qm {

// Takes a counted reference to the function at index (fatal without message otherwise).
int refTake(lua_State* L, int index);
void refShare(lua_State* L, int ref);
void refRelease(lua_State* L, int ref);

// The owner of one share of a counted reference: destroying, resetting or assigning over
// it gives the share back (refRelease), as a move hands it on.
using CountedRef = BasicRef<refRelease>;
CountedRef takeCounted(lua_State* L, int index);
// A second owner of the same function: one share more.
CountedRef shareCounted(lua_State* L, const CountedRef& ref);

// Stores the value at index in "0020" and returns its reference; with decimal, also
// writes the reference there as decimal text.
int handOver(lua_State* L, int index, std::string* decimal = nullptr);
// Moves the value of "0020" reference into the registry and returns the new reference.
// Unless expectedType is -1, a value of another Lua type is fatal without message.
int takeOver(lua_State* L, int ref, int expectedType);

// Compiles script text from a definition into a counted reference. A text that reads as a
// decimal integer is a "0020" reference to a function; any other text is a Lua chunk, and
// its syntax error is a recoverable error carrying Lua's message. A chunk's site ("file,line:
// KEY", empty for none) is named by the report of a run-time error in any of its functions.
int compileScript(lua_State* L, const char* text, const std::string& site = {});
// The same for a call from a script: the recoverable error becomes a Lua error.
int compileScriptFromLua(lua_State* L, const char* text);

// Calls the function of ref with the nargs arguments on top of the stack, protected; the
// arguments are consumed. A failure is a fatal error with the message handler's text.
void callFunction(lua_State* L, int ref, int nargs);

// The message handler of every protected script call: the traceback (which begins with
// the error message, followed by "  in SITE" when a function on the stack comes from a
// definition's script) and the active context, formatted as the fatal report shows them.
int luaMessageHandler(lua_State* L);

} // namespace qm
