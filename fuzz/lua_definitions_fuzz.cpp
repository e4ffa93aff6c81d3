// Runs arbitrary bytes as a Lua definition file, whose CreateElement calls declare groups,
// then turns each declared group into its object as a game load does, in an engine started
// as for a game. Scripts run under an instruction budget with the JIT off, so that a loop
// without end becomes a Lua error (and so a fatal report) instead of a fuzzer timeout. The
// Lua state is built anew after every fatal report.
#include <lua.hpp>

#include <cstdint>

#include "defs/definition_file.h"
#include "defs/lua_definitions.h"
#include "defs/records.h"
#include "fuzz_support.h"
#include "script/environment.h"
#include "script/lua_state.h"

namespace {

constexpr int kInstructionBudget = 1000000;

void budgetSpent(lua_State* L, lua_Debug*) {
    luaL_error(L, "instruction budget spent");
}

// Definition files run in a copy of the base environment, as when a game loads: without the
// stage-level functions, whose requests only a running stage stack may take. The saved
// globals go with the state they belong to.
void freshState() {
    static qm::SavedEnvironment saved;
    qm::fuzz::rebuildLuaState();
    lua_State* L = qm::luaState();
    saved = qm::SavedEnvironment{};
    qm::enterGroupEnvironment(L, saved);
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    lua_sethook(L, budgetSpent, LUA_MASKCOUNT, kInstructionBudget);
}

void loadAndInterpret(const char* path) {
    qm::RecordArray<qm::GroupRecord> records;
    qm::readLuaDefinitions(path, "fuzz.lua", records);
    for (uint64_t i = 0; i < records.count(); ++i) {
        qm::GameObject object{};
        qm::interpretGroupRecord(records[i], object);
        qm::releaseRecord(object);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qm::fuzz::installFatalReturn();
    qm::fuzz::startEngine();
    freshState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = qm::fuzz::writeInput(data, size, "lua");
    if (path.empty()) return 0;
    if (qm::fuzz::endsFatally([&] { loadAndInterpret(path.c_str()); })) freshState();
    return 0;
}
