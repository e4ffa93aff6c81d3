/*
 * Tests the per-group script environment. enterGroupEnvironment swaps the current globals for a
 * fresh copy of a base table and records what it replaced in a SavedEnvironment. addStageFunctions
 * then runs the plan's stage registrars inside that copy. restoreEnvironment brings back the saved
 * globals and metatable and empties the record. Saves nest, so one group can be entered inside
 * another and the outer one returns on restore.
 */
#include "script/environment.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "script/lua_fixture.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

void registerStageFunction(lua_State* L) {
    // A captureless lambda converts to a lua_CFunction.
    lua_pushcfunction(L, [](lua_State* L) {
        lua_pushstring(L, "launched");
        return 1;
    });
    lua_setglobal(L, "LaunchTest");
    lua_newtable(L);
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "level");
    lua_setglobal(L, "StageTable");
}

const LuaRegistrar kStage[] = {registerStageFunction};
const LuaSetupPlan kPlan{.stageFunctions = kStage};

class EnvironmentTest : public LuaTest {
  protected:
    // Makes the LuaTest fixture build its state with this plan.
    const LuaSetupPlan& plan() override { return kPlan; }
};

TEST_F(EnvironmentTest, AGroupSeesABaseCopyWithGlobalTableAndLaterTheStageFunctions) {
    run("startup = 'kept'\n"
        "string.extra = 'startup only'");
    SavedEnvironment saved;
    enterGroupEnvironment(L, saved);
    // The start-up global, the stage function and the patched string field are all absent, so the
    // group's string library is a separate copy. debug and jit are hidden from the group.
    run("seen = tostring(startup) .. ' ' .. tostring(LaunchTest) .. ' ' .. tostring(string.extra)\n"
        "hasG = _G ~= nil and _G.seen == seen\n"
        "hidden = tostring(debug) .. tostring(jit)\n"
        "version = ENGINE_VERSION");
    // Start-up script globals stay behind; the stage-level functions come later.
    EXPECT_EQ(global("seen"), "nil nil nil");
    EXPECT_EQ(global("hasG"), "true");
    EXPECT_EQ(global("hidden"), "nilnil");
    EXPECT_EQ(global("version"), "0.1.0");
    // Stage functions enter the group's globals only when asked for, after the group was entered.
    addStageFunctions(L);
    run("launched = LaunchTest()\n"
        "StageTable.level = 2");
    EXPECT_EQ(global("launched"), "launched");
    restoreEnvironment(L, saved);
    // Restoring empties the saved globals and snapshot.
    EXPECT_TRUE(saved.globals.empty());
    EXPECT_TRUE(saved.snapshot.empty());
    run("back = startup .. ' ' .. string.extra .. ' ' .. tostring(seen) .. ' ' .. tostring(_G)\n"
        "stage = StageTable.level");
    // seen and _G belonged only to the group; the start-up globals have no _G.
    EXPECT_EQ(global("back"), "kept startup only nil nil");
    // The group changed its own copy of the table, not the start-up one.
    EXPECT_EQ(global("stage"), "1");
}

TEST_F(EnvironmentTest, EachGroupStartsFromAFreshBaseCopy) {
    SavedEnvironment commons;
    // The second group is entered without restoring the first, so "game" saves the commons
    // environment and restoring it brings that back.
    enterGroupEnvironment(L, commons);
    addStageFunctions(L);
    run("commonsGlobal = 1\n"
        "string.patched = true");
    SavedEnvironment game;
    enterGroupEnvironment(L, game);
    run("inGame = tostring(commonsGlobal) .. ' ' .. tostring(string.patched)");
    EXPECT_EQ(global("inGame"), "nil nil");
    restoreEnvironment(L, game);
    run("afterGame = tostring(commonsGlobal) .. ' ' .. tostring(string.patched) .. ' ' .. "
        "tostring(inGame)");
    EXPECT_EQ(global("afterGame"), "1 true nil");
}

TEST_F(EnvironmentTest, TheGlobalsMetatableIsPutAsideAndRestored) {
    // _G is absent from the start-up globals, so getfenv(1) supplies the table instead.
    run("setmetatable(_G or getfenv(1), {__index = function(_, k) return 'meta ' .. k end})\n"
        "viaMeta = anything");
    EXPECT_EQ(global("viaMeta"), "meta anything");
    SavedEnvironment saved;
    enterGroupEnvironment(L, saved);
    // While the group runs, the metatable is held in saved.metatable, so lookups of unknown names
    // give nil.
    EXPECT_FALSE(saved.metatable.empty());
    run("inGroup = tostring(anything)");
    EXPECT_EQ(global("inGroup"), "nil");
    restoreEnvironment(L, saved);
    EXPECT_TRUE(saved.metatable.empty());
    run("again = other");
    EXPECT_EQ(global("again"), "meta other");
}

TEST_F(EnvironmentTest, RestoringWithoutASaveIsFatal) {
    SavedEnvironment none;
    // A SavedEnvironment never filled by enterGroupEnvironment cannot be restored.
    EXPECT_TRUE(captureFatal([&] { restoreEnvironment(L, none); }));
}

} // namespace
} // namespace qm::test
