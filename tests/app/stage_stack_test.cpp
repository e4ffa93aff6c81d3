/*
 * Tests the stage stack through a scripted kind registered for STAGE_MENU: its handlers look up
 * each stage's callbacks and flags by name in the Lua global `stages` and append their events to
 * gLog. Each test defines `stages` in Lua, pushes a bottom stage, then drives frames or
 * runRequests and compares the logged order of init, update, draw, exit and return events. Every
 * stage owns a Lua table held in the registry. Arguments and results are stored into that table
 * before the matching callback runs, and the table is passed to the callback as its only argument.
 * SetUp registers the kind before creating the stack, and TearDown closes every stage before
 * destroying it.
 */
#include "app/stage_stack.h"

#include <string>
#include <vector>

#include "app/app_state.h"
#include "core/error.h"
#include "script/lua_fixture.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// A stage kind driven by Lua: the global table `stages` maps a stage name to callbacks
// (init, update, exit, ret) and flags (overlay, transparent); every handler call is logged.
std::vector<std::string> gLog;

// The object a StageEntry points at. `name` is the key into `stages`, and `backing` holds the
// registry reference to the stage's table, which create sets from -2 to the luaL_ref result.
struct ScriptedStage {
    std::string name;
    int backing = -2;
};

lua_State* state() {
    return scriptState().lua;
}

// Every branch leaves the `stages` table and the stage's entry on the stack for the final pop of
// two. lua_pcall consumes the function and its argument, an error message is popped after being
// reported, and a field that is not a function is popped. A stage without an entry, or without
// that callback, is silently skipped.
void callback(ScriptedStage& stage, const char* which) {
    lua_State* L = state();
    lua_getglobal(L, "stages");
    lua_getfield(L, -1, stage.name.c_str());
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, which);
        if (lua_isfunction(L, -1)) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, stage.backing);
            if (lua_pcall(L, 1, 0, 0) != 0) {
                ADD_FAILURE() << lua_tostring(L, -1);
                lua_pop(L, 1);
            }
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
}

// The comma expression pushes and reads the field only when the entry is a table; otherwise the
// flag is false. lua_settop(0) clears however many values were pushed, and with them anything the
// caller had on the stack.
bool flag(const std::string& name, const char* field) {
    lua_State* L = state();
    lua_getglobal(L, "stages");
    lua_getfield(L, -1, name.c_str());
    bool set = lua_istable(L, -1) && (lua_getfield(L, -1, field), lua_toboolean(L, -1));
    lua_settop(L, 0);
    return set;
}

// Casts back to the ScriptedStage that create stored in entry.object; valid only between create
// and close.
ScriptedStage& of(StageEntry& entry) {
    return *static_cast<ScriptedStage*>(entry.object);
}

const StageKindHandlers kScripted{
    .create =
        [](StageEntry& entry, const StageRequest& request) {
            auto* stage = new ScriptedStage{request.name};
            lua_State* L = state();
            lua_newtable(L);
            lua_pushstring(L, request.name.c_str());
            lua_setfield(L, -2, "name");
            stage->backing = luaL_ref(L, LUA_REGISTRYINDEX);
            entry.object = stage;
            // An overlay blocks neither the update nor the input of the stages below it. A
            // transparent stage is not opaque, so the stages below it are drawn too. For example,
            // HUD with both flags gets blocksUpdate, blocksInput and opaque all false.
            entry.blocksUpdate = entry.blocksInput = !flag(request.name, "overlay");
            entry.opaque = !flag(request.name, "transparent");
        },
    .start =
        [](StageEntry& entry, int argument) {
            // The argument is stored as `args` before init runs, so init already sees t.args (the
            // launch test reads t.args.level as 3).
            storeHandedOverTable(of(entry).backing, "args", argument);
            gLog.push_back("init " + of(entry).name);
            callback(of(entry), "init");
        },
    .update =
        [](StageEntry& entry) {
            // The suffix records whether this update ran with input allowed, which is how a
            // blocked-input update would show in the log.
            gLog.push_back("update " + of(entry).name +
                           (appState().input.inputAllowed ? "" : " without input"));
            callback(of(entry), "update");
        },
    .draw = [](StageEntry& entry) { gLog.push_back("draw " + of(entry).name); },
    .close =
        [](StageEntry& entry) {
            gLog.push_back("exit " + of(entry).name);
            callback(of(entry), "exit");
            // The exit callback runs first because it is passed the backing table. Only after it
            // returns is the reference released and the object deleted; entry.object dangles from
            // here on.
            luaL_unref(state(), LUA_REGISTRYINDEX, of(entry).backing);
            delete &of(entry);
        },
    .resume =
        [](StageEntry& entry, int results) {
            // Results are stored as `results` before `ret`, mirroring how start hands over `args`.
            storeHandedOverTable(of(entry).backing, "results", results);
            gLog.push_back("return " + of(entry).name);
            callback(of(entry), "ret");
        },
    .backingTable =
        [](const StageEntry& entry) {
            return static_cast<const ScriptedStage*>(entry.object)->backing;
        },
};

// Log(text) lets scripts interleave their own lines with the handler events; a non-string argument
// raises the usual Lua argument error.
int logFromLua(lua_State* L) {
    gLog.push_back(luaL_checkstring(L, 1));
    return 0;
}

void registerForTest(lua_State* L) {
    registerStageFunctions(L);
    lua_register(L, "Log", logFromLua);
}

constexpr LuaRegistrar kStageRegistrars[] = {registerForTest};

class StageStackTest : public LuaTest {
  protected:
    const LuaSetupPlan& plan() override {
        // Built once on first use: the test plan with its stage registrars replaced, so the stage
        // script functions and Log are registered in every test's state.
        static const LuaSetupPlan p = [] {
            LuaSetupPlan plan = testPlan();
            plan.stageFunctions = kStageRegistrars;
            return plan;
        }();
        return p;
    }
    void SetUp() override {
        LuaTest::SetUp();
        gLog.clear();
        // The kind is registered before the stack is created. inputAllowed starts true so updates
        // log as having input.
        registerStageKind(STAGE_MENU, &kScripted);
        stagesCreate();
        appState().input.inputAllowed = true;
    }
    void TearDown() override {
        // Closing is repeated until the stack is empty, since a close request only takes effect
        // when runRequests processes it.
        while (!stagesEmpty()) {
            queueClose(CLOSE_ALL, kEmptyRefId);
            runRequests();
        }
        stagesDestroy();
        appState().stages = StageState{};
        LuaTest::TearDown();
    }
    // One frame's stage work, as the loop does it.
    void frame() {
        // Input is re-allowed at the start of every frame, so a frame's logged input state depends
        // only on that frame's updates. Requests queued during update run after drawing.
        appState().input.inputAllowed = true;
        updateStages();
        drawStages();
        appState().stages.updateDepth = 0;
        runRequests();
    }
};

// Frame one: MAIN's update queues SUB (the `launched` global stops a second launch), MAIN draws,
// then the requests run SUB's init with args. Frame two: SUB's update queues CloseSelf, SUB draws,
// then SUB exits and MAIN's ret sees results.score = 7.
TEST_F(StageStackTest, LaunchPassesArgsAndCloseSelfHandsResultsToTheNewTop) {
    run("stages = {"
        " MAIN = { update = function(t) if not launched then launched = true"
        "          LaunchMenu('SUB', { level = 3 }) end end,"
        "          ret = function(t) Log('main got ' .. t.results.score) end },"
        " SUB = { init = function(t) Log('sub args ' .. t.args.level) end,"
        "         update = function(t) CloseSelf({ score = 7 }) end } }");
    pushStage(STAGE_MENU, "MAIN");
    frame();
    frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"init MAIN", "update MAIN", "draw MAIN", "init SUB",
                                              "sub args 3", "update SUB", "draw SUB", "exit SUB",
                                              "return MAIN", "main got 7"}));
}

// The bottom stage's CloseSelf is ignored: no exit is logged and the stack keeps its one stage.
TEST_F(StageStackTest, CloseSelfOnTheBottomStageDoesNothing) {
    run("stages = { MAIN = { update = function() CloseSelf({}) end } }");
    pushStage(STAGE_MENU, "MAIN");
    frame();
    EXPECT_EQ(appState().stages.stack.size(), 1u);
    EXPECT_EQ(gLog, (std::vector<std::string>{"init MAIN", "update MAIN", "draw MAIN"}));
}

TEST_F(StageStackTest, CloseAllRunsEveryExitFromTheTopDown) {
    run("stages = { A = { init = function() LaunchMenu('B') end },"
        "           B = { init = function() LaunchMenu('C') end },"
        "           C = { update = function() CloseAll() end } }");
    pushStage(STAGE_MENU, "A");
    runRequests(); // B, whose start launches C in the same pass
    // Clears the init events of A, B and C so that only the frame's events are compared.
    gLog.clear();
    frame();
    // C is opaque: the stages below it are neither updated nor drawn.
    EXPECT_EQ(gLog, (std::vector<std::string>{"update C", "draw C", "exit C", "exit B", "exit A"}));
    EXPECT_TRUE(stagesEmpty());
}

// Both requests come from B's update. Processing them launches C (init C), and B's CloseSelf then
// closes C as well as B, so A receives the return.
TEST_F(StageStackTest, LaunchThenCloseSelfInOneTriggerClosesTheCallerAndTheNewMenu) {
    run("stages = { A = {}, B = { update = function() LaunchMenu('C') CloseSelf() end } }");
    pushStage(STAGE_MENU, "A");
    queueLaunch(STAGE_MENU, "B", kEmptyRefId);
    runRequests();
    gLog.clear();
    frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"update B", "draw B", "init C", "exit C", "exit B",
                                              "return A"}));
}

TEST_F(StageStackTest, CloseUntilFindsAStageBelowTheCallerOnly) {
    run("stages = { A = { ret = function(t) Log('A results ' .. tostring(t.results.done)) end },"
        "           B = {}, C = {} }");
    pushStage(STAGE_MENU, "A");
    queueLaunch(STAGE_MENU, "B", kEmptyRefId);
    queueLaunch(STAGE_MENU, "C", kEmptyRefId);
    runRequests();
    // The caller is the top stage C, and CloseUntil searches only below it, so naming C itself
    // fails.
    EXPECT_NE(attempt("CloseUntil('C')")
                  .find("(No window with given name exists on stack below the caller)"),
              std::string::npos);
    // Closing down to A queues a request; exits and A's return happen only at the next
    // runRequests.
    EXPECT_EQ(attempt("CloseUntil('A', { done = true })"), "ok");
    gLog.clear();
    runRequests();
    EXPECT_EQ(gLog, (std::vector<std::string>{"exit C", "exit B", "return A", "A results true"}));
}

TEST_F(StageStackTest, ScriptFunctionsCheckTheirArguments) {
    struct {
        const char* statement;
        const char* message;
    } const cases[] = {
        {"LaunchMenu({})", "string expected, got table"},
        {"LaunchMenu('X', 3)", "nil or table expected, got number"},
        {"LaunchGame('G', 'args')", "nil or table expected, got string"},
        {"CloseSelf(true)", "nil or table expected, got boolean"},
        {"CloseUntil('A', 5)", "nil or table expected, got number"},
        {"LaunchGame('G') LaunchGame('H')", "Cannot launch game when a game is already active"},
    };
    // The stage that runs each statement: a LaunchGame needs a stage on the stack to queue
    // against.
    run("stages = { A = {} }");
    pushStage(STAGE_MENU, "A");
    for (const auto& c : cases) {
        std::string message = attempt(c.statement);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.statement << ": " << message;
    }
    // Only the first LaunchGame was queued.
    EXPECT_EQ(appState().stages.requests.size(), 1u);
    // Cleared so the game launch left queued by the last case does not run in TearDown.
    appState().stages.requests.clear();
}

TEST_F(StageStackTest, OverlaysLetStagesBelowUpdateAndTransparentStagesShowThem) {
    run("stages = { GAME = {}, PAUSE = { transparent = true },"
        "           HUD = { overlay = true, transparent = true } }");
    pushStage(STAGE_MENU, "GAME");
    queueLaunch(STAGE_MENU, "PAUSE", kEmptyRefId);
    queueLaunch(STAGE_MENU, "HUD", kEmptyRefId);
    runRequests();
    gLog.clear();
    frame();
    // The overlay HUD lets PAUSE update with input, and PAUSE blocks GAME's update; PAUSE
    // and HUD are transparent, so the drawing starts at the opaque GAME.
    EXPECT_EQ(gLog, (std::vector<std::string>{"update HUD", "update PAUSE", "draw GAME",
                                              "draw PAUSE", "draw HUD"}));
}

TEST_F(StageStackTest, UnknownStageKindIsFatal) {
    // Every named kind may be registered by now; these never are.
    for (int32_t kind : {0, STAGE_MAP + 1, -1}) {
        // captureFatal returns true when the call ends fatally; the stack staying empty shows
        // nothing was pushed for the bad kind.
        EXPECT_TRUE(captureFatal([kind] { pushStage(kind, "X"); })) << kind;
        EXPECT_TRUE(stagesEmpty()) << kind;
    }
}

} // namespace
} // namespace qm::test
