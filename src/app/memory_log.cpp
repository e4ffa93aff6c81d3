#include "app/memory_log.h"

#include <lua.hpp>

#include "core/memory.h"
#include "platform/platform.h"
#include "script/script_state.h"
#include "world/world.h"

namespace qm {
namespace {

uint64_t luaBytesAfterCollection() {
    lua_State* L = scriptState().lua;
    if (!L) return 0;
    lua_gc(L, LUA_GCCOLLECT, 0);
    return static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u +
           static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

} // namespace

bool memoryLogOpen(MemoryLog& log, const std::string& path) {
    log.file = std::fopen(path.c_str(), "w");
    return log.file != nullptr;
}

void memoryLogFrame(MemoryLog& log, uint32_t frameNumber) {
    bool running = activeGame() != nullptr;
    if (log.gameRunning && !running) {
        ++log.closes;
        uint64_t lua = luaBytesAfterCollection();
        std::fprintf(log.file, "close %u frame %u tracked %zu lua %llu rss %llu\n", log.closes,
                     frameNumber, trackedLiveBytes(), static_cast<unsigned long long>(lua),
                     static_cast<unsigned long long>(platform::residentBytes()));
        std::fflush(log.file);
    }
    log.gameRunning = running;
}

void memoryLogClose(MemoryLog& log) {
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
}

} // namespace qm
