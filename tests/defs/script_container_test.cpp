/*
 * Tests the script container, which holds named trigger slots for a stage or a mint plus an
 * ordered list of installed scripts. Triggers are set either from definition property lines or
 * from Lua through the container's handle. Installed scripts carry a duration, an optional wait
 * and data, and each containerTick counts them down and calls them. The fixture exposes a stage
 * container as the Lua global "c" and records script calls in the global "log". Compiled functions
 * are counted in a registry table, and most tests check that every count is released again.
 */
#include "defs/script_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "script/lua_fixture.h"
#include "script/refs.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// Setup registers the install function and the script container element type in the Lua state the
// fixture builds.
const LuaSetupItem kContainerItems[] = {
    {nullptr, registerInstallFunction},
    {&kScriptContainerType, nullptr},
};

// Built once and returned by reference, so each test's plan() hands the same object to the
// fixture.
const LuaSetupPlan& containerPlan() {
    static const LuaSetupPlan plan{.elementTypes = kContainerItems};
    return plan;
}

// One property line of a definition.
struct PathLine {
    int32_t indentation;
    const char* key;
    const char* value;
    PropertyForm form;
};

// An ASSERT inside a helper only returns from the helper, so a failed push is reported but the
// calling test keeps running.
void pushLines(PropertyPath& path, const std::vector<PathLine>& lines) {
    for (const PathLine& line : lines) {
        PathResult result = path.push(line.indentation, line.key, line.value, line.form);
        ASSERT_EQ(result.fault, PathFault::None) << line.key;
    }
}

// A stage container in the global "c"; "log" collects what scripts append to it.
class ScriptContainerTest : public LuaTest {
  protected:
    const LuaSetupPlan& plan() override { return containerPlan(); }
    // The base setup must run first so L exists before the container is pushed and stored as "c".
    void SetUp() override {
        LuaTest::SetUp();
        stage = containerCreate(kStageDefinitionNames, kStageLuaNames);
        pushScriptContainer(L, *stage);
        setGlobal("c");
        // logger(tag) returns a function that appends the tag, its call number (or nothing) and a
        // blank; logger('a') called with 2 appends "a2 ".
        run("log = ''\n"
            "function logger(tag) return function(n) log = log .. tag .. (n or '') .. ' ' end end");
    }
    void TearDown() override {
        // Tests that destroy the stage themselves set it to null so it is not destroyed twice.
        if (stage) containerDestroy(stage);
        LuaTest::TearDown();
    }

    // Sets a trigger from one definition line "<KEY>: <text>"; returns the raise's class.
    int define(ScriptContainer& container, const char* key, const char* text, uint32_t mask = 0) {
        PropertyPath path;
        pushLines(path, {{0, key, text, PropertyForm::KeyValue}});
        // The single line is the key, so its depth is 0. mask is passed as the suppressed error
        // classes, so ERROR_WARNING lets an overwrite go through.
        return tryFrame(mask, nullptr, [&] { containerSetFromDefinition(container, path, 0); });
    }
    // Every counted reference alive in "0040".
    int countedReferences() {
        // Walks the counts table with lua_next. Each value is popped so the key stays for the next
        // step, and the table is popped at the end to leave the stack as it was.
        lua_getfield(L, LUA_REGISTRYINDEX, kReferenceCountsKey);
        int entries = 0;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++entries;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return entries;
    }
    // The log after each of ticks ticks, separated by "|".
    std::string tickLog(int ticks) {
        // log is cleared before each tick, so each segment holds only that tick's calls; two ticks
        // that each log "b" give "b1 |b2 |".
        std::string seen;
        for (int i = 0; i < ticks; ++i) {
            run("log = ''");
            containerTick(*stage);
            seen += global("log") + "|";
        }
        return seen;
    }

    // Owned by the fixture and destroyed in TearDown unless a test has already done so.
    ScriptContainer* stage = nullptr;
};

// --- definitions

struct DefinitionCase {
    const char* title;
    std::vector<PathLine> lines;
    uint32_t index;      // depth of the key
    bool mint;           // the mint trigger set instead of the stage's
    int expected;        // the trigger set, or -1
    int errorClass;      // the class that unwinds, 0 for none
    const char* message; // its message
};

// A key is either a NAME_SCRIPT suffix or a SCRIPTS block with a NAME child. Stage slots are init,
// active, return and exit (0 to 3); mint slots are press, selection, deselection and active. So
// EXIT_SCRIPT under an outer block, read at depth 1, sets stage trigger 3. Keys of neither shape
// return -1 and are left to the caller, while recognised shapes with unknown or missing parts
// raise.
TEST_F(ScriptContainerTest, DefinitionPropertiesSetTheirTriggerOrAreLeftToTheCaller) {
    using enum PropertyForm;
    const DefinitionCase cases[] = {
        {"suffix form", {{0, "INIT_SCRIPT", "ran = 'INIT'", KeyValue}}, 0, false, 0, 0, ""},
        {"block form",
         {{0, "SCRIPTS", nullptr, Block}, {2, "RETURN", "ran = 'RETURN'", KeyValue}},
         0,
         false,
         2,
         0,
         ""},
        {"key below an outer block",
         {{0, "OUTER", nullptr, Block}, {2, "EXIT_SCRIPT", "ran = 'EXIT'", KeyValue}},
         1,
         false,
         3,
         0,
         ""},
        {"mint set",
         {{0, "DESELECTION_SCRIPT", "ran = 'DESELECTION'", KeyValue}},
         0,
         true,
         2,
         0,
         ""},
        {"mint ACTIVE",
         {{0, "SCRIPTS", nullptr, Block}, {2, "ACTIVE", "ran = 'ACTIVE'", KeyValue}},
         0,
         true,
         3,
         0,
         ""},
        {"bare suffix", {{0, "_SCRIPT", "x = 1", KeyValue}}, 0, false, -1, 0, ""},
        {"SCRIPTS without child", {{0, "SCRIPTS", nullptr, Bare}}, 0, false, -1, 0, ""},
        {"other key", {{0, "NAME", "x = 1", KeyValue}}, 0, false, -1, 0, ""},
        {"unknown name",
         {{0, "JUMP_SCRIPT", "x = 1", KeyValue}},
         0,
         false,
         -1,
         ERROR_RECOVERABLE,
         "Failed to interpret JUMP_SCRIPT"},
        {"names are case-sensitive",
         {{0, "init_SCRIPT", "x = 1", KeyValue}},
         0,
         false,
         -1,
         ERROR_RECOVERABLE,
         "Failed to interpret init_SCRIPT"},
        {"a stage trigger on a mint",
         {{0, "INIT_SCRIPT", "x = 1", KeyValue}},
         0,
         true,
         -1,
         ERROR_RECOVERABLE,
         "Failed to interpret INIT_SCRIPT"},
        {"unknown child name",
         {{0, "SCRIPTS", nullptr, Block}, {2, "JUMP", "x = 1", KeyValue}},
         0,
         false,
         -1,
         ERROR_RECOVERABLE,
         "Failed to interpret JUMP"},
        {"block name without text",
         {{0, "SCRIPTS", "EXIT", KeyValue}},
         0,
         false,
         -1,
         ERROR_RECOVERABLE,
         "Missing property"},
        {"suffix without text",
         {{0, "INIT_SCRIPT", nullptr, Bare}},
         0,
         false,
         -1,
         ERROR_RECOVERABLE,
         "Missing property"},
        {"syntax error",
         {{0, "ACTIVE_SCRIPT", "return 1 +", KeyValue}},
         0,
         false,
         -1,
         ERROR_RECOVERABLE,
         "[string \"return 1 +\"]:1: unexpected symbol near '<eof>'"},
    };
    for (const DefinitionCase& test : cases) {
        SCOPED_TRACE(test.title);
        ScriptContainer* container = test.mint
                                         ? containerCreate(kMintDefinitionNames, kMintLuaNames)
                                         : containerCreate(kStageDefinitionNames, kStageLuaNames);
        PropertyPath path;
        pushLines(path, test.lines);
        // Starts at a value no case expects, so a call that unwound before returning cannot pass
        // for a result.
        int result = -3;
        int cls = tryFrame(
            0, nullptr, [&] { result = containerSetFromDefinition(*container, path, test.index); });
        EXPECT_EQ(cls, test.errorClass);
        if (cls != 0) {
            EXPECT_STREQ(latestMessage(), test.message);
        } else {
            EXPECT_EQ(result, test.expected);
        }
        // At most one slot is filled, and it is exactly the returned one; a failed definition
        // leaves every slot empty.
        for (int i = 0; i < kTriggerCount; ++i) {
            bool set = !container->triggers[i].function.empty();
            EXPECT_EQ(set, i == test.expected) << "trigger " << i;
        }
        if (test.expected >= 0) {
            // Every entry was read: the reader's access check passes.
            for (uint32_t i = 0; i < test.index; ++i)
                ++path.entry(i).accessCount;
            EXPECT_EQ(path.popAll().fault, PathFault::None);
            run("ran = nil");
            callTrigger(*container, test.expected);
            // Each test script sets ran to its own upper-case name, so matching definitionName
            // shows the text landed in the right slot and runs.
            EXPECT_EQ(global("ran"), container->triggers[test.expected].definitionName);
        }
        path.clear();
        containerDestroy(container);
    }
    // Destroying each container released every function compiled for it.
    EXPECT_EQ(countedReferences(), 0);
}

TEST_F(ScriptContainerTest, SettingATriggerTwiceWarnsAndReplacesItOnlyWhenSuppressed) {
    ASSERT_EQ(define(*stage, "INIT_SCRIPT", "log = 'first'"), 0);
    int first = stage->triggers[STAGE_TRIGGER_INIT].function.id();

    // Not suppressed: the warning unwinds, the first stays and the new one is dropped.
    PropertyPath path;
    pushLines(path, {{0, "SCRIPTS", nullptr, PropertyForm::Block},
                     {2, "INIT", "log = 'second'", PropertyForm::KeyValue}});
    int cls = tryFrame(0, nullptr, [&] { containerSetFromDefinition(*stage, path, 0); });
    EXPECT_EQ(cls, ERROR_WARNING);
    EXPECT_STREQ(latestMessage(), "Overwriting existing value");
    EXPECT_EQ(stage->triggers[STAGE_TRIGGER_INIT].function.id(), first);
    // Only the first function is counted: the one compiled for the rejected line was released when
    // the warning unwound.
    EXPECT_EQ(countedReferences(), 1);

    // Suppressed: the new one replaces the first, whose reference is released.
    EXPECT_EQ(define(*stage, "INIT_SCRIPT", "log = 'third'", ERROR_WARNING), 0);
    // A count of -1 shows the replaced function has left the counts table altogether.
    EXPECT_EQ(referenceCount(first), -1);
    EXPECT_EQ(countedReferences(), 1);
    callTrigger(*stage, STAGE_TRIGGER_INIT);
    EXPECT_EQ(global("log"), "third");
}

TEST_F(ScriptContainerTest, CallTriggerSkipsUnsetTriggersAndRejectsBadIndices) {
    callTrigger(*stage, STAGE_TRIGGER_EXIT);
    EXPECT_EQ(global("log"), "");
    // Indices outside 0 to kTriggerCount - 1 are fatal faults rather than recoverable errors.
    EXPECT_TRUE(captureFatal([&] { callTrigger(*stage, kTriggerCount); }));
    EXPECT_TRUE(captureFatal([&] { callTrigger(*stage, -1); }));
}

// --- copies

TEST_F(ScriptContainerTest, ACopySharesTheTriggersAndStartsWithNothingInstalled) {
    ASSERT_EQ(define(*stage, "RETURN_SCRIPT", "log = log .. 'R'"), 0);
    run("c:Install{5, logger('x')}");
    int shared = stage->triggers[STAGE_TRIGGER_RETURN].function.id();

    // The copy takes over the trigger functions, raising their counts, but none of the installed
    // scripts.
    ScriptContainer* copy = containerCopy(*stage);
    EXPECT_EQ(copy->triggers[STAGE_TRIGGER_RETURN].function.id(), shared);
    EXPECT_STREQ(copy->triggers[STAGE_TRIGGER_RETURN].luaName, "return");
    EXPECT_TRUE(copy->triggers[STAGE_TRIGGER_INIT].function.empty());
    EXPECT_EQ(copy->installed.count(), 0u);
    EXPECT_EQ(referenceCount(shared), 2);

    containerDestroy(copy);
    EXPECT_EQ(referenceCount(shared), 1);
    callTrigger(*stage, STAGE_TRIGGER_RETURN);
    EXPECT_EQ(global("log"), "R");

    // The stage is destroyed here and nulled so TearDown skips it; with both gone no counts
    // remain.
    containerDestroy(stage);
    stage = nullptr;
    EXPECT_EQ(countedReferences(), 0);
}

// --- ticks

TEST_F(ScriptContainerTest, TicksRunWaitCountDownAndRemoveInstalledScripts) {
    struct Case {
        const char* title;
        const char* setup;
        const char* expected; // the log of each tick, "|" after each
    };
    // Install{duration, function, wait}: a wait of 2 skips two ticks before the first call, then
    // the function runs duration times with call numbers from 1. So a with duration 3 and wait 2
    // logs a1 to a3 in ticks 3 to 5. In the fifth case, a removes b in tick 1, and in tick 2 it
    // removes c, which has moved up to index 2.
    const Case cases[] = {
        {"waits, then makes its calls and is gone",
         "c:Install{3, logger('a'), 2}\n"
         "c:Install{2, logger('b')}",
         "b1 |b2 |a1 |a2 |a3 ||"},
        {"installed during a tick runs in it",
         "c:Install{2, function(n) log = log .. 'a' .. n .. ' '; c:Install{1, logger('new')} end}",
         "a1 new1 |a2 new1 |||||"},
        {"removes itself",
         "c:Install{5, function(n) log = log .. 'a' .. n .. ' '; c[1] = nil end}\n"
         "c:Install{2, logger('b')}",
         "a1 b1 |b2 |||||"},
        {"removes the entry before it on its last call",
         "c:Install{5, logger('a')}\n"
         "c:Install{1, function(n) log = log .. 'b' .. n .. ' '; c[1] = nil end}\n"
         "c:Install{2, logger('c')}",
         "a1 b1 c1 |c2 |||||"},
        {"removes the entry after it",
         "c:Install{2, function(n) log = log .. 'a' .. n .. ' '; c[2] = nil end}\n"
         "c:Install{3, logger('b')}\n"
         "c:Install{3, logger('c')}",
         "a1 c1 |a2 |||||"},
        {"is replaced by a waiting entry",
         "c:Install{5, function(n) log = log .. 'a' .. n .. ' '; c[1] = {1, logger('r'), 1} end}",
         "a1 |r1 |||||"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        run(test.setup);
        EXPECT_EQ(tickLog(6), test.expected);
        // The cases share one container, so each must end with nothing installed and no counts
        // left, or it would leak into the next case.
        EXPECT_EQ(stage->installed.count(), 0u);
        EXPECT_EQ(countedReferences(), 0);
    }
}

// --- the element

TEST_F(ScriptContainerTest, TriggersAreReadAndWrittenByTheirLuaNames) {
    // A function is stored as given, and a string is compiled. Reading Install twice yields the
    // same function, and setting nil clears the slot and releases its reference, leaving only
    // exit's counted.
    run("f = function() log = log .. 'f' end\n"
        "c.init = f\n"
        "c.exit = 'log = log .. \"e\"'\n"
        "same = rawequal(c.init, f)\n"
        "unset = c.active\n"
        "c.init = nil\n"
        "cleared = c.init\n"
        "c.exit()\n"
        "sameInstall = rawequal(c.Install, c.Install)");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("unset"), "nil");
    EXPECT_EQ(global("cleared"), "nil");
    EXPECT_EQ(global("log"), "e");
    EXPECT_EQ(global("sameInstall"), "true");
    EXPECT_TRUE(stage->triggers[STAGE_TRIGGER_INIT].function.empty());
    EXPECT_EQ(countedReferences(), 1);
    // Pushing the same container again yields the same Lua value, not a new handle.
    pushScriptContainer(L, *stage);
    setGlobal("again");
    run("sameHandle = rawequal(c, again)");
    EXPECT_EQ(global("sameHandle"), "true");
}

// An entry reads back as {duration, function, wait, data}, with wait and data nil when not given
// but a wait of 0 kept. Indices outside 1 to the count, and non-integers, read as nil. A string
// function reads back compiled.
TEST_F(ScriptContainerTest, InstalledScriptsReadBackAsTables) {
    run("f = function() end\n"
        "function describe(t)\n"
        "  if t == nil then return 'nil' end\n"
        "  return table.concat({tostring(t[1]), tostring(rawequal(t[2], f)), tostring(t[3]),\n"
        "                       tostring(t[4])}, ',')\n"
        "end\n"
        "c:Install{3, f, 2, 'd'}\n"
        "c:Install{2, f}\n"
        "c:Install{2, f, 0, 'd'}\n"
        "c:Install{4, f, 1}\n"
        "c:Install{1, 'return 1'}\n"
        "seen = {}\n"
        "for i = -1, 6 do seen[#seen + 1] = describe(c[i]) end\n"
        "seen[#seen + 1] = describe(c[1.5])\n"
        "compiled = type(c[5][2])\n"
        "before = table.concat(seen, ' ')");
    EXPECT_EQ(global("before"), "nil nil 3,true,2,d 2,true,nil,nil 2,true,0,d 4,true,1,nil "
                                "1,false,nil,nil nil nil");
    EXPECT_EQ(global("compiled"), "function");
    // After one tick the waiting first entry has its wait reduced from 2 to 1 with duration still
    // 3. The second entry, which has no wait, drops its duration from 2 to 1.
    containerTick(*stage);
    run("after = describe(c[1]) .. ' ' .. describe(c[2])");
    EXPECT_EQ(global("after"), "3,true,1,d 1,true,nil,nil");
}

TEST_F(ScriptContainerTest, WritingAnIndexReplacesAppendsOrRemovesAScript) {
    // With two entries, index 3 appends, index 1 is replaced and index 2 is removed. That leaves
    // the replacement and the appended function as the two counted references.
    run("c:Install{2, logger('a')}\n"
        "c:Install{2, logger('b')}\n"
        "c[3] = {1, logger('appended')}\n"
        "c[1] = {1, logger('replaced'), 0, 'data'}\n"
        "c[2] = nil\n"
        "data = c[1][4]");
    EXPECT_EQ(global("data"), "data");
    EXPECT_EQ(countedReferences(), 2);
    EXPECT_EQ(tickLog(2), "replaced1 appended1 ||");
}

// pairs visits every trigger slot in slot order, unset ones as nil, then the installed indices;
// ipairs visits only the installed scripts, so the mint, with none installed, yields nothing.
TEST_F(ScriptContainerTest, PairsAndIpairsVisitTriggersThenInstalledScriptsInOrder) {
    ScriptContainer* mint = containerCreate(kMintDefinitionNames, kMintLuaNames);
    pushScriptContainer(L, *mint);
    setGlobal("m");
    run("c.init = function() end\n"
        "c.exit = function() end\n"
        "c:Install{1, function() end}\n"
        "c:Install{2, function() end, 4}\n"
        "m.selection = function() end\n"
        "function walk(iterate, e)\n"
        "  local seen = {}\n"
        "  for k, v in iterate(e) do seen[#seen + 1] = tostring(k) .. '=' .. type(v) end\n"
        "  return table.concat(seen, ' ')\n"
        "end\n"
        "stagePairs, mintPairs = walk(pairs, c), walk(pairs, m)\n"
        "stageIpairs, mintIpairs = walk(ipairs, c), walk(ipairs, m)");
    EXPECT_EQ(global("stagePairs"), "init=function active=nil return=nil exit=function "
                                    "1=table 2=table");
    EXPECT_EQ(global("mintPairs"), "press=nil selection=function deselection=nil active=nil");
    EXPECT_EQ(global("stageIpairs"), "1=table 2=table");
    EXPECT_EQ(global("mintIpairs"), "");
    containerDestroy(mint);
}

TEST_F(ScriptContainerTest, MisuseRaisesItsLuaErrorExactly) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The Install argument checks run in the order duration, wait, function: {0, 5, -1} reports
    // the duration, and {1, 5, -1} reports the wait before the bad function.
    const Case cases[] = {
        {"return c.jump", "bad argument #2 to '__index' (Invalid trigger name)"},
        {"return c.Install2", "bad argument #2 to '__index' (Invalid trigger name)"},
        {"return c[true]",
         "bad argument #2 to '__index' (string or integer expected, got boolean)"},
        {"c.jump = nil", "bad argument #2 to '__newindex' (Invalid trigger name)"},
        {"c.Install = f", "bad argument #2 to '__newindex' (Invalid trigger name)"},
        {"c[f] = f", "bad argument #2 to '__newindex' (string or integer expected, got function)"},
        {"c.init = 5",
         "bad argument #3 to '__newindex' (nil, function or string expected, got number)"},
        {"c.init = 'return 1 +'", "[string \"return 1 +\"]:1: unexpected symbol near '<eof>'"},
        {"c[2] = nil", "bad argument #2 to '__newindex' (Invalid index)"},
        {"c[0] = nil", "bad argument #2 to '__newindex' (Invalid index)"},
        {"c[3] = {1, f}", "bad argument #2 to '__newindex' (Invalid index)"},
        {"c[1.5] = {1, f}", "bad argument #2 to '__newindex' (Invalid index)"},
        {"c[1] = 5", "bad argument #3 to '__newindex' (nil or table expected, got number)"},
        {"c[1] = {0, f}", "bad argument #3 to '__newindex' (Invalid duration)"},
        // Called as a method, Lua counts the arguments after the container.
        {"c:Install(5)", "bad argument #1 to 'Install' (table expected, got number)"},
        {"c.Install(c, 5)", "bad argument #2 to 'Install' (table expected, got number)"},
        {"c.Install(c, {0, f})", "bad argument #2 to 'Install' (Invalid duration)"},
        {"c.Install(c, {1.5, f})", "bad argument #2 to 'Install' (Invalid duration)"},
        {"c.Install(c, {'1', f})", "bad argument #2 to 'Install' (Invalid duration)"},
        {"c.Install(c, {1, 5})", "bad argument #2 to 'Install' (Invalid function)"},
        {"c.Install(c, {1, f, -1})", "bad argument #2 to 'Install' (Invalid wait)"},
        {"c.Install(c, {1, f, 0.5})", "bad argument #2 to 'Install' (Invalid wait)"},
        {"c.Install(c, {0, 5, -1})", "bad argument #2 to 'Install' (Invalid duration)"},
        {"c.Install(c, {1, 5, -1})", "bad argument #2 to 'Install' (Invalid wait)"},
        {"c:Install{1, 'return +'}", "[string \"return +\"]:1: unexpected symbol near '+'"},
        {"c.Install(5, {1, f})",
         "bad argument #1 to 'Install' (script container expected, got number)"},
        {"local step = pairs(c); step(c, 'jump')",
         "bad argument #2 to 'step' (Invalid trigger name)"},
        {"local step = pairs(c); step(c, true)",
         "bad argument #2 to 'step' (nil, string or number expected, got boolean)"},
    };
    // With one entry installed, index 1 can be replaced and index 2 would be an append. So
    // removing index 2, or writing index 3 or 0, is an invalid index.
    run("f = function() end\n"
        "c:Install{1, f}");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.code);
        // The code travels through a global rather than being spliced into a Lua literal, so its
        // own quotes need no escaping.
        lua_pushstring(L, test.code);
        setGlobal("code");
        run("ok, message = pcall(loadstring(code))");
        EXPECT_EQ(global("ok"), "false");
        // The message is compared with its position prefix stripped by withoutPosition.
        EXPECT_EQ(withoutPosition("message"), test.message);
    }
    // Nothing a failed call took is left behind: the installed script and f itself.
    EXPECT_EQ(stage->installed.count(), 1u);
    EXPECT_EQ(countedReferences(), 1);
}

TEST_F(ScriptContainerTest, AHandleKeptAfterItsContainerIsGoneIsStale) {
    run("kept = c");
    containerDestroy(stage);
    stage = nullptr;
    // A handle kept in Lua outlives its container and raises a stale-container error rather than
    // reaching freed memory.
    run("ok, message = pcall(function() return kept.init end)");
    EXPECT_EQ(withoutPosition("message"), "bad argument #1 to '__index' (Stale script container)");
}

} // namespace
} // namespace qm::test
