// Reading definitions: the text reader in tree mode on a file of 20,000 groups, beside
// LuaJIT loading the same objects written as one Lua table literal. The reader should be
// at least as fast as the table literal.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The text file, written once for the whole run and removed at exit.
struct TextFile {
    std::string path;
    std::size_t bytes = 0;
    TextFile() {
        path = (std::filesystem::temp_directory_path() / "qm-reader-bench.txt").string();
        std::string text = textDefinitions();
        bytes = text.size();
        std::ofstream(path, std::ios::binary) << text;
    }
    ~TextFile() { std::filesystem::remove(path); }
};

const TextFile& textFile() {
    static TextFile file;
    return file;
}

void BM_TextReaderTrees(benchmark::State& state) {
    const TextFile& file = textFile();
    for (auto _ : state) {
        qm::RecordArray<qm::GroupRecord> records;
        uint32_t abstractType = 0;
        uint32_t concreteType = 0;
        qm::readTextDefinitions(file.path.c_str(), "bench.txt", qm::ReadTrees, &abstractType,
                                &concreteType, {.trees = &records});
        if (records.count() != kGroups) state.SkipWithError("wrong group count");
        state.PauseTiming();
        records.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.counters["file_bytes"] = static_cast<double>(file.bytes);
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
        state.PauseTiming();
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    lua_close(L);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
    state.counters["source_bytes"] = static_cast<double>(source.size());
}
BENCHMARK(BM_LuaJitTableLiteral)->Unit(benchmark::kMillisecond);

} // namespace
