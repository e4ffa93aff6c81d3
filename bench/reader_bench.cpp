// Reading definitions from memory: the text reader in tree mode on 20,000 groups (about
// 5 MB), beside LuaJIT loading and running the same objects written as one Lua table
// literal. Both build their whole result and free it inside the timed loop. The reader
// should take at most half the time of the table literal.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "defs/records.h"
#include "defs/text_reader.h"

namespace {

constexpr int kGroups = 20000;

constexpr int kGroupsPerFunction = 1000; // LuaJIT allows 65536 constants per function

std::string groupName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "ACTOR_%05d", i);
    return name;
}

std::string textDefinitions() {
    std::string text = "ACTOR OBJECT\n\n";
    for (int i = 0; i < kGroups; ++i) {
        std::string name = groupName(i);
        text += "[" + name + "]\n";
        text += "    SPRITES:\n        IDLE:\n";
        text += "            PATH: art/" + name + "_IDLE.png\n";
        text += "            DIMENSIONS: (16x16)\n            CENTER: (8,8) # feet\n";
        text += "    ACTIONS:\n        WALK:\n            ANIMATION: WALK\n            SPEED: 3\n";
        text += "    IN_MAP: FIELD\n\n";
    }
    return text;
}

// The same objects as table literals, a thousand groups per function.
std::string luaDefinitions() {
    std::string lua = "local t = {}\n";
    for (int i = 0; i < kGroups; ++i) {
        if (i % kGroupsPerFunction == 0) lua += "local function part(t)\n";
        std::string name = groupName(i);
        lua += "t." + name + " = {SPRITES = {IDLE = {PATH = \"art/" + name +
               "_IDLE.png\", DIMENSIONS = \"(16x16)\", CENTER = \"(8,8)\"}}, " +
               "ACTIONS = {WALK = {ANIMATION = \"WALK\", SPEED = \"3\"}}, IN_MAP = \"FIELD\"}\n";
        if (i % kGroupsPerFunction == kGroupsPerFunction - 1) lua += "end\npart(t)\n";
    }
    return lua + "return t\n";
}

void BM_TextReaderTrees(benchmark::State& state) {
    std::string text = textDefinitions();
    for (auto _ : state) {
        std::FILE* memory = fmemopen(text.data(), text.size(), "rb");
        if (!memory) {
            state.SkipWithError("fmemopen failed");
            break;
        }
        qm::RecordArray<qm::GroupRecord> records;
        uint32_t abstractType = 0;
        uint32_t concreteType = 0;
        qm::readTextDefinitionStream(memory, "bench.txt", qm::ReadTrees, &abstractType,
                                     &concreteType, {.trees = &records});
        if (records.count() != kGroups) state.SkipWithError("wrong group count");
        records.reset();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TextReaderTrees)->Unit(benchmark::kMillisecond);

void BM_LuaJitTableLiteral(benchmark::State& state) {
    std::string source = luaDefinitions();
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(L, source.data(), source.size(), "=bench") != 0 ||
            lua_pcall(L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    lua_close(L);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
    state.counters["source_bytes"] = static_cast<double>(source.size());
}
BENCHMARK(BM_LuaJitTableLiteral)->Unit(benchmark::kMillisecond);

} // namespace
