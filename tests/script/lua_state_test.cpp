/*
 * Checks luaStartup's ordering and sandbox through a plan whose registrars record what had been
 * set up when each ran. Each step registrar stores a Visit in a shared static list and sets a
 * global named after itself, so a test can tell from the base environment and stage-function
 * tables which step created what. The fixture clears that list before each start-up. Further tests
 * cover the hidden libraries, the engine's pairs and ipairs, a repeated start-up, shutdown and the
 * engine's own plan.
 */
#include "script/lua_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/lua_setup_plan.h"
#include "core/error.h"
#include "script/element.h"
#include "script/lua_fixture.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// What each registrar saw when the set-up reached it.
struct Visit {
    // Step name; afterListStep appends "+list" or "-list" to it.
    std::string step;
    bool baseTaken;  // the base environment existed
    bool traceback;  // the traceback reference existed
    bool stageTable; // the stage-level functions table existed
};
// Function-local static, so every registrar and test share one list that outlives a single state.
std::vector<Visit>& visits() {
    static std::vector<Visit> list;
    return list;
}

void visit(lua_State* L, const char* step) {
    const LuaReferences& refs = scriptState().refs;
    // Each flag is read from the script state's references as the registrar starts, before it sets
    // its own global.
    visits().push_back({step, !refs.baseEnvironment.empty(), !refs.traceback.empty(),
                        !refs.stageFunctions.empty()});
    lua_pushstring(L, step);
    // The global's value is its own name, which lets entry() compare a table entry against the
    // step name directly.
    lua_setglobal(L, step);
}

void globalsStep(lua_State* L) {
    visit(L, "StepGlobals");
}
void windowStep(lua_State* L) {
    visit(L, "StepWindow");
}
void storageStep(lua_State* L) {
    visit(L, "StepStorage");
    // A table global: the base environment and each group get copies of it.
    lua_newtable(L);
    lua_pushstring(L, "deep");
    lua_setfield(L, -2, "inner");
    lua_setglobal(L, "StepTable");
}
void stageStep(lua_State* L) {
    visit(L, "StepStage");
}
void afterListStep(lua_State* L) {
    visit(L, "StepAfterList");
    // Whether the type before it is registered already.
    luaL_getmetatable(L, "test list");
    // The list type comes first in kItems, so "+list" here shows items are registered in plan
    // order.
    visits().back().step += lua_istable(L, -1) ? "+list" : "-list";
    lua_pop(L, 1);
}

const LuaRegistrar kGlobals[] = {globalsStep};
const LuaRegistrar kWindow[] = {windowStep};
const LuaRegistrar kStorage[] = {storageStep};
const LuaRegistrar kStage[] = {stageStep};
// A null type with a registrar is a step run among the types, here right after the list type.
const LuaSetupItem kItems[] = {{&kTestListType, nullptr}, {nullptr, afterListStep}};
// The registrars run in the order they are listed here, as the first test expects: globals,
// window, storage, stage, then the items.
const LuaSetupPlan kPlan{kGlobals, kWindow, kStorage, kStage, kItems};

class LuaStateTest : public LuaTest {
  protected:
    void SetUp() override {
        // Cleared before LuaTest::SetUp so the list holds only this start-up's visits.
        visits().clear();
        LuaTest::SetUp();
    }
    const LuaSetupPlan& plan() override { return kPlan; }

    // tostring of t[key] for the registry-referenced table ref.
    std::string entry(const RegistryRef& ref, const char* key) {
        lua_getglobal(L, "tostring");
        // The table is pushed, its field read, then the table removed so tostring is called on the
        // field alone.
        ref.push(L);
        lua_getfield(L, -1, key);
        lua_remove(L, -2);
        lua_call(L, 1, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(LuaStateTest, RegistrarsRunAtTheirStepsAroundTheBaseEnvironment) {
    ASSERT_EQ(visits().size(), 5u);
    const char* steps[] = {"StepGlobals", "StepWindow", "StepStorage", "StepStage",
                           "StepAfterList+list"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(visits()[i].step, steps[i]);
    // The copy is taken between storage and the stage-level functions.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(visits()[i].baseTaken, i >= 3) << i;
    // Library references are stored after the stage-level functions, before the types.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(visits()[i].traceback, i == 4) << i;
    // stageTable is false at every step, so the stage-level table reference is stored only after
    // every item has run.
    for (const Visit& v : visits())
        EXPECT_FALSE(v.stageTable);
}

TEST_F(LuaStateTest, BaseEnvironmentHoldsTheEarlyGlobalsAndTheStageTableTheLateOnes) {
    const LuaReferences& refs = scriptState().refs;
    for (const char* early : {"StepGlobals", "StepWindow", "StepStorage", "EType", "AbsPath",
                              "ENGINE_VERSION", "print", "pairs"}) {
        // Early globals are in the base copy and absent from the stage table; the late ones below
        // are the other way round.
        EXPECT_NE(entry(refs.baseEnvironment, early), "nil") << early;
        EXPECT_EQ(entry(refs.stageFunctions, early), "nil") << early;
    }
    for (const char* late : {"StepStage", "StepAfterList"}) {
        EXPECT_EQ(entry(refs.baseEnvironment, late), "nil") << late;
        EXPECT_EQ(entry(refs.stageFunctions, late), late) << late;
    }
    // These are left out of the base environment even though the state itself has them.
    for (const char* hidden : {"_G", "debug", "jit"})
        EXPECT_EQ(entry(refs.baseEnvironment, hidden), "nil") << hidden;
    // Tables are copies, not the globals' own.
    refs.baseEnvironment.push(L);
    lua_getfield(L, -1, "StepTable");
    lua_getglobal(L, "StepTable");
    // Not the same table, yet the nested value matches, so the copy reaches at least one level
    // deep.
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_getfield(L, -2, "inner");
    EXPECT_STREQ(lua_tostring(L, -1), "deep");
    lua_pop(L, 4);
}

TEST_F(LuaStateTest, ScriptsSeeNeitherDebugNorJitNorGlobalTable) {
    // Scripts see ENGINE_VERSION and the string, table and math libraries, while io, os, package
    // and ffi must be absent.
    run("seen = tostring(debug) .. ' ' .. tostring(jit) .. ' ' .. tostring(_G)\n"
        "version = ENGINE_VERSION\n"
        "libraries = type(string.format) .. type(table.insert) .. type(math.floor)\n"
        "absent = tostring(io) .. tostring(os) .. tostring(package) .. tostring(ffi)");
    EXPECT_EQ(global("seen"), "nil nil nil");
    EXPECT_EQ(global("version"), "0.1.0");
    EXPECT_EQ(global("libraries"), "functionfunctionfunction");
    EXPECT_EQ(global("absent"), "nilnilnilnil");
}

TEST_F(LuaStateTest, HiddenLibrariesAndRegistryTablesAreKept) {
    lua_getfield(L, LUA_REGISTRYINDEX, kHiddenLibrariesKey);
    lua_getfield(L, -1, "debug");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -2, "jit");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 3);
    for (const char* key : {kHandOverKey, kReferenceCountsKey}) {
        lua_getfield(L, LUA_REGISTRYINDEX, key);
        EXPECT_TRUE(lua_istable(L, -1)) << key;
        lua_pop(L, 1);
    }
    const LuaReferences& refs = scriptState().refs;
    refs.globals.push(L);
    // refs.globals is the state's own global table, not the base copy.
    EXPECT_TRUE(lua_rawequal(L, -1, LUA_GLOBALSINDEX));
    lua_getfield(L, LUA_REGISTRYINDEX, kHiddenLibrariesKey);
    lua_getfield(L, -1, "debug");
    lua_getfield(L, -1, "traceback");
    refs.traceback.push(L);
    // The stored traceback is the same function as debug.traceback in the hidden libraries table.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 5);
}

// The library as packaged ignores both metamethods, so the engine installs its own;
// either way elements iterate through them and everything else behaves as standard.
TEST_F(LuaStateTest, PairsAndIpairsHonourMetamethodsAndOtherwiseBehaveAsStandard) {
    // After start-up pairs and ipairs honour the metamethods, whichever implementation ends up
    // installed.
    EXPECT_TRUE(libraryHonoursIterationMetamethods(L));
    run("local t = {10, 20, x = 1}\n"
        "local f, s, k = pairs(t)\n"
        "standard = tostring(f == next) .. tostring(s == t) .. tostring(k)\n"
        "local g, s2, i = ipairs(t)\n"
        "local step1, value1 = g(t, 0)\n"
        "indexed = tostring(s2 == t) .. i .. step1 .. value1\n"
        "ok1, e1 = pcall(function() local f = pairs(nil) return f end)\n"
        "ok2, e2 = pcall(function() local f = ipairs(5) return f end)\n"
        "ok3, e3 = pcall(function() local f = pairs() return f end)\n"
        "local m = setmetatable({}, {__pairs = function(x) return 'p', x, 'start' end,\n"
        "                           __ipairs = function(x) return 'i', x, 'first' end})\n"
        "local a, b, c = pairs(m)\n"
        "local d, e, f2 = ipairs(m)\n"
        "meta = a .. c .. d .. f2 .. tostring(b == m and e == m)");
    EXPECT_EQ(global("standard"), "truetruenil");
    // g(t, 0) returns 1 and 10, so the text joins "true", the start index 0, then 1 and 10 into
    // "true0110".
    EXPECT_EQ(global("indexed"), "true0110");
    EXPECT_EQ(withoutPosition("e1"), "bad argument #1 to 'pairs' (table expected, got nil)");
    EXPECT_EQ(withoutPosition("e2"), "bad argument #1 to 'ipairs' (table expected, got number)");
    // pairs() with no argument reports a missing value, unlike pairs(nil) above, which reports a
    // wrong type.
    EXPECT_EQ(withoutPosition("e3"), "bad argument #1 to 'pairs' (value expected)");
    EXPECT_EQ(global("meta"), "pstartifirsttrue");
}

TEST_F(LuaStateTest, ASecondStartUpIsFatal) {
    // The fixture has already started a state, so this call is the second start-up.
    EXPECT_TRUE(captureFatal([] { luaStartup(kPlan); }));
}

// Runs without the fixture, so it resets the error state and flag itself and starts and stops its
// own state.
TEST(LuaStateShutdown, ShutdownSetsTheFlagAndLeavesNoState) {
    resetErrorState();
    scriptState().shuttingDown = false;
    luaStartup(testPlan());
    luaShutdown();
    EXPECT_TRUE(scriptState().shuttingDown);
    // Shutdown clears the state pointer and the references, and luaState() afterwards is fatal
    // rather than returning null.
    EXPECT_EQ(scriptState().lua, nullptr);
    EXPECT_TRUE(scriptState().refs.traceback.empty());
    EXPECT_TRUE(captureFatal([] { luaState(); }));
    // Left set by luaShutdown, so it is cleared here as the fixture's TearDown does.
    scriptState().shuttingDown = false;
}

TEST(LuaStateDefaultPlan, TheEnginePlanStartsAState) {
    resetErrorState();
    scriptState().shuttingDown = false;
    // Starts with the engine's full plan rather than a test plan, so all its registrars and
    // element types run.
    luaStartup(engineSetupPlan());
    lua_State* L = luaState();
    // Every step of the engine's plan left its globals, each of the kind it registers.
    const struct {
        const char* name;
        int type;
    } globals[] = {
        {"EType", LUA_TFUNCTION},        {"AbsPath", LUA_TFUNCTION},
        {"ENGINE_VERSION", LUA_TSTRING}, {"CreateElement", LUA_TFUNCTION},
        {"Window", LUA_TUSERDATA},       {"Storage", LUA_TUSERDATA},
        {"Audio", LUA_TUSERDATA},        {"PlaySound", LUA_TFUNCTION},
        {"PlayMusic", LUA_TFUNCTION},    {"StopMusic", LUA_TFUNCTION},
        {"LaunchMenu", LUA_TFUNCTION},   {"LaunchGame", LUA_TFUNCTION},
        {"CloseSelf", LUA_TFUNCTION},    {"CloseUntil", LUA_TFUNCTION},
        {"CloseAll", LUA_TFUNCTION},     {"SearchObjects", LUA_TFUNCTION},
        {"CreatePlayer", LUA_TFUNCTION}, {"CreateMint", LUA_TFUNCTION},
    };
    for (const auto& g : globals) {
        lua_getglobal(L, g.name);
        EXPECT_EQ(lua_type(L, -1), g.type) << g.name;
        lua_pop(L, 1);
    }
    // The element types in the plan's order, the Install reference taken before the last.
    std::vector<std::string> types;
    // scriptState().types holds the types in registration order, which is compared against the
    // plan's order below.
    for (const ElementType* type : scriptState().types)
        types.emplace_back(type->name);
    EXPECT_EQ(types, (std::vector<std::string>{"window",
                                               "audio",
                                               "storage",
                                               "element",
                                               "viewport length",
                                               "viewport position",
                                               "viewport dimension",
                                               "viewport rectangle",
                                               "keymap",
                                               "menu instance",
                                               "mint",
                                               "text buffer",
                                               "menu appearance",
                                               "border appearance",
                                               "border side appearance",
                                               "mint appearance",
                                               "text appearance",
                                               "cursor appearance",
                                               "text region container",
                                               "text region",
                                               "animation",
                                               "canvas",
                                               "canvas tile container",
                                               "canvas tile",
                                               "canvas layer container",
                                               "canvas layer",
                                               "camera instance",
                                               "game instance",
                                               "world",
                                               "player",
                                               "ptable",
                                               "screens",
                                               "material",
                                               "map instance",
                                               "stage",
                                               "script container",
                                               "voice"}));
    EXPECT_FALSE(scriptState().refs.install.empty());
    // Shuts down and clears the flag by hand, as this test has no fixture.
    luaShutdown();
    scriptState().shuttingDown = false;
}

} // namespace
} // namespace qm::test
