#include "app/memory_log.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>

#include "core/memory.h"
#include "defs/stage_kind.h"
#include "platform/platform.h"
#include "script/script_state.h"
#include "world/world_state.h"

namespace qm {
namespace {

std::FILE* logFile = nullptr; // open while the option is in force
uint32_t closes = 0;          // lines written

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
    std::fprintf(logFile, "close %u frame %u tracked %zu lua %llu rss %llu\n", closes,
                 frameCounter() + 1, trackedLiveBytes(), static_cast<unsigned long long>(lua),
                 static_cast<unsigned long long>(platform::residentBytes()));
    std::fflush(logFile);
}

} // namespace

bool memoryLogOpen(const std::string& path) {
    logFile = std::fopen(path.c_str(), "w");
    if (!logFile) return false;
    worldState().gameClosed = writeLine;
    return true;
}

void memoryLogClose() {
    if (!logFile) return;
    worldState().gameClosed = nullptr;
    std::fclose(logFile);
    logFile = nullptr;
}

} // namespace qm
