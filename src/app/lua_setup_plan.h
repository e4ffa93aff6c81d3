#pragma once
// The engine's Lua set-up plan: which module registers what, at which step of luaStartup.
// It lives in the application because it names every module's bindings; the modules
// themselves never see each other through it.
#include "script/lua_state.h"

namespace qm {

const LuaSetupPlan& engineSetupPlan();

} // namespace qm
