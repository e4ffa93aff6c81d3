#include "app/memory_log.h"

#include <lua.hpp>

#include <cstdint>

#include "core/memory.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "script/script_state.h"
#include "stage/stage_kind.h"
#include "world/world_state.h"

namespace qm {
namespace {

platform::OutputFile* logFile = nullptr; // set while the option is in force
uint32_t closes = 0;                     // lines written

uint64_t luaBytesAfterCollection() {
    lua_State* L = scriptState().lua;
    if (!L) return 0;
    lua_gc(L, LUA_GCCOLLECT, 0);
    return static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u +
           static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

void writeLine() {
    ++closes;
    uint64_t lua = luaBytesAfterCollection();
    logFile->print("close %u frame %u tracked %zu lua %llu rss %llu\n", closes, frameCounter() + 1,
                   trackedLiveBytes(), static_cast<unsigned long long>(lua),
                   static_cast<unsigned long long>(platform::residentBytes()));
    // At once, so a run that later ends in a fatal report still leaves every line before it.
    logFile->flush();
}

} // namespace

void memoryLogStart(platform::OutputFile& file) {
    logFile = &file;
    worldState().gameClosed = writeLine;
}

void memoryLogStop() {
    if (!logFile) return;
    worldState().gameClosed = nullptr;
    logFile = nullptr;
}

} // namespace qm
