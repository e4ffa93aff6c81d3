/*
 * Tests the script reference layer. Registry references carry a share count (refTake, refShare,
 * refRelease, read back by referenceCount), and the slot is freed when the count runs out.
 * Separately, handOver parks a value in a hand-over table kept in the registry under kHandOverKey.
 * compileScript either takes over such a slot, when its text is a whole decimal integer, or
 * compiles the text as Lua. callFunction runs a referenced function. A runtime error in it becomes
 * a fatal report with traceback and active context, and the exit hook appends the same details to
 * engine failures raised while a script runs.
 */
#include "script/refs.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/report_text.h"
#include "script/lua_fixture.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// The same fifteen characters appear literally in the header expected by the exit-hook test.
constexpr SourceTag kSourceTag = "3C51D0A9E7B2F48";

// text as a regular expression that matches exactly it.
std::string quoteRegex(const std::string& text) {
    // Each regex metacharacter gets a backslash, e.g. "[string" becomes "\\[string", so the report
    // text, full of brackets, parentheses and dots, matches only itself.
    std::string quoted;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) quoted += '\\';
        quoted += c;
    }
    return quoted;
}

class RefsTest : public LuaTest {
  protected:
    // Compiles code and leaves the function on the stack.
    void pushFunction(const char* code) { ASSERT_EQ(luaL_loadstring(L, code), 0); }
};

TEST_F(RefsTest, ASharedReferenceStaysValidUntilBothHoldersReleaseIt) {
    pushFunction("shared = (shared or 0) + 1");
    int ref = refTake(L, -1);
    lua_pop(L, 1);
    // A fresh reference starts at one share; sharing adds one and each release takes one away.
    EXPECT_EQ(referenceCount(ref), 1);
    refShare(L, ref);
    EXPECT_EQ(referenceCount(ref), 2);
    refRelease(L, ref);
    EXPECT_EQ(referenceCount(ref), 1);
    // The function still runs after one of two releases, proving the slot survived.
    callFunction(L, ref, 0);
    EXPECT_EQ(global("shared"), "1");
    refRelease(L, ref);
    // A count of -1 means the id is no longer counted, and its registry slot no longer holds the
    // function.
    EXPECT_EQ(referenceCount(ref), -1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    EXPECT_FALSE(lua_isfunction(L, -1));
    lua_pop(L, 1);
}

TEST_F(RefsTest, ReleasingOrSharingAReferenceWithoutCountIsFatal) {
    pushFunction("return 1");
    int ref = refTake(L, -1);
    lua_pop(L, 1);
    refRelease(L, ref);
    // Once the count has run out, both a second release and a share are fatal, as is taking a
    // reference to a number.
    EXPECT_TRUE(captureFatal([&] { refRelease(L, ref); }));
    EXPECT_TRUE(captureFatal([&] { refShare(L, ref); }));
    lua_pushinteger(L, 3);
    EXPECT_TRUE(captureFatal([&] { refTake(L, -1); }));
    lua_pop(L, 1);
}

TEST_F(RefsTest, HandOverWritesTheDecimalReferenceAndTakeOverChecksTheType) {
    lua_pushstring(L, "value");
    std::string text;
    // handOver also writes its slot id as decimal text into the given string.
    int ref = handOver(L, -1, &text);
    lua_pop(L, 1);
    EXPECT_EQ(text, std::to_string(ref));
    // takeOver refuses a value of the wrong type; -1 asks for no type, so the string is taken into
    // a new registry reference and its hand-over slot is emptied.
    EXPECT_TRUE(captureFatal([&] { takeOver(L, ref, LUA_TFUNCTION); }));
    int taken = takeOver(L, ref, -1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, taken);
    EXPECT_STREQ(lua_tostring(L, -1), "value");
    lua_getfield(L, LUA_REGISTRYINDEX, kHandOverKey);
    lua_rawgeti(L, -1, ref);
    EXPECT_FALSE(lua_isstring(L, -1));
    lua_pop(L, 3);
}

TEST_F(RefsTest, ASyntaxErrorIsRecoverableWithLuasMessage) {
    // tryFrame returns the error class raised inside it; a compile error is recoverable and leaves
    // Lua's own message.
    int cls = tryFrame(0, nullptr, [&] { compileScript(L, "return 1 +"); });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_STREQ(latestMessage(), "[string \"return 1 +\"]:1: unexpected symbol near '<eof>'");
}

TEST_F(RefsTest, ADecimalTextIsAHandOverReference) {
    // In this state hand-over slots are given out in order from 1, so twelve hand-overs fill slots
    // 1 to 12.
    for (int i = 1; i <= 12; ++i) {
        lua_pushfstring(L, "handed = %d", i);
        pushFunction(lua_tostring(L, -1));
        EXPECT_EQ(handOver(L, -1), i);
        lua_pop(L, 2);
    }
    struct Case {
        const char* text;
        int slot;
        const char* handed;
    };
    // Surrounding whitespace and a leading '+' are accepted. The second case reads slot 12 again
    // after the refill below, so it runs "handed = 'again'".
    for (const Case& c : {Case{"12", 12, "12"}, Case{" 12 \n", 12, "again"}, Case{"+7", 7, "7"}}) {
        int ref = compileScript(L, c.text);
        // A taken-over function comes back as a counted reference with one share.
        EXPECT_EQ(referenceCount(ref), 1) << c.text;
        callFunction(L, ref, 0);
        EXPECT_EQ(global("handed"), c.handed) << c.text;
        refRelease(L, ref);
        // Taken over: the hand-over slot is free again, and the next hand-over reuses it.
        lua_getfield(L, LUA_REGISTRYINDEX, kHandOverKey);
        lua_rawgeti(L, -1, c.slot);
        EXPECT_FALSE(lua_isfunction(L, -1)) << c.text;
        lua_pop(L, 2);
        // Only "12" starts with '1'; refilling freed slot 12 shows that the next hand-over reuses
        // it.
        if (c.text[0] == '1') {
            pushFunction("handed = 'again'");
            EXPECT_EQ(handOver(L, -1), 12);
            lua_pop(L, 1);
        }
    }
}

TEST_F(RefsTest, TextThatIsNotAWholeIntegerCompilesAsLua) {
    int ref = compileScript(L, "handed = 'chunk'");
    EXPECT_EQ(referenceCount(ref), 1);
    callFunction(L, ref, 0);
    EXPECT_EQ(global("handed"), "chunk");
    refRelease(L, ref);
    // Neither a number with trailing text nor one beyond 32 bits is a reference.
    for (const char* text : {"12x", "99999999999"}) {
        int cls = tryFrame(0, nullptr, [&] { compileScript(L, text); });
        EXPECT_EQ(cls, ERROR_RECOVERABLE) << text;
    }
}

TEST_F(RefsTest, FromLuaASyntaxErrorBecomesALuaError) {
    // Called from Lua, a compile failure is raised as a Lua error that pcall catches, and
    // frameDepth shows no frame was left open.
    lua_pushcfunction(L, [](lua_State* L) {
        int ref = compileScriptFromLua(L, luaL_checkstring(L, 1));
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        return 1;
    });
    setGlobal("Compile");
    run("ok, message = pcall(Compile, 'return 1 +')\n"
        "result = Compile('return 6 * 7')()");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(global("message"), "[string \"return 1 +\"]:1: unexpected symbol near '<eof>'");
    EXPECT_EQ(global("result"), "42");
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(RefsTest, CallFunctionPassesTheArgumentsAndLeavesTheStackAsBefore) {
    pushFunction("local a, b = ...; sum = a + b");
    int ref = refTake(L, -1);
    lua_pop(L, 1);
    // The top is taken before the two arguments are pushed; callFunction consumes them, so the
    // stack returns to this height.
    int top = lua_gettop(L);
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 40);
    callFunction(L, ref, 2);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(global("sum"), "42");
}

// A script error is fatal: the report's message is the handler's text, verbatim.
TEST_F(RefsTest, AScriptErrorIsAFatalReportWithTracebackAndActiveContext) {
    // A record whose backing table is named MAIN_MENU, set as the global self, supplies the
    // report's active context.
    TestRecord menu;
    pushTestRecord(L, menu);
    lua_rawgeti(L, LUA_REGISTRYINDEX, menu.backing);
    lua_pushstring(L, "MAIN_MENU");
    lua_setfield(L, -2, "name");
    lua_pop(L, 1);
    setGlobal("self");
    pushFunction("local function trigger() error('100% broken') end\n"
                 "trigger()");
    int ref = refTake(L, -1);
    // Lua shortens a long chunk source in its name and ends it with "...".
    const std::string chunk = "[string \"local function trigger() error('100% broken')...\"]";
    // The '%' in the message must reach the report unchanged.
    const std::string report = "Unhandled Lua runtime error\n" + chunk + ":1: 100% broken\n" +
                               "stack traceback:\n\t[C]: in function 'error'\n\t" + chunk +
                               ":1: in function 'trigger'\n\t" + chunk + ":2: in main chunk\n" +
                               "Active context at the time of error: test record context of "
                               "MAIN_MENU\n";
    // The child exits with code 1 and prints a header of fifteen hex digits, a colon and a number
    // before the report.
    EXPECT_EXIT(callFunction(L, ref, 0), ::testing::ExitedWithCode(1),
                "^ERROR [0-9A-F]{15}:[0-9]+\n" + quoteRegex(report) + "$");
}

TEST_F(RefsTest, ANonStringErrorValueIsNamedInTheReport) {
    pushFunction("error({})");
    int ref = refTake(L, -1);
    // A table error object is named by its type, and the context line reads "unknown context"
    // here.
    const std::string report = "Unhandled Lua runtime error\n(error object is a table value)\n"
                               "stack traceback:\n\t[C]: in function 'error'\n"
                               "\t[string \"error({})\"]:1: in main chunk\n"
                               "Active context at the time of error: unknown context\n";
    EXPECT_EXIT(callFunction(L, ref, 0), ::testing::ExitedWithCode(1),
                "^ERROR [0-9A-F]{15}:[0-9]+\n" + quoteRegex(report) + "$");
}

// A fatal error raised by engine code under a running script: the exit hook adds the
// traceback and the active context after the report.
TEST_F(RefsTest, TheExitHookPrintsTracebackAndContextWhileAScriptRuns) {
    setExitHook(luaExitHook);
    lua_pushcfunction(L, [](lua_State*) -> int {
        FATAL("engine failure");
        return 0;
    });
    setGlobal("Fail");
    // The name is static so the light userdata under kLoadingNameKey stays valid; it yields
    // "initialization context of HERO".
    static const char name[] = "HERO";
    lua_pushlightuserdata(L, const_cast<char*>(name));
    lua_setfield(L, LUA_REGISTRYINDEX, kLoadingNameKey);
    pushFunction("Fail()");
    int ref = refTake(L, -1);
    const std::string hook =
        "stack traceback:\n\t[C]: in function 'Fail'\n"
        "\t[string \"Fail()\"]:1: in main chunk\n"
        "Active context at the time of error: initialization context of HERO\n";
    EXPECT_EXIT(callFunction(L, ref, 0), ::testing::ExitedWithCode(1),
                "^ERROR 3C51D0A9E7B2F48:[0-9]+\nengine failure\n" + quoteRegex(hook) + "$");
}

TEST_F(RefsTest, TheExitHookPrintsNothingWhenNoScriptRuns) {
    setExitHook(luaExitHook);
    // With no script running, the hook adds nothing and the report equals a plain raise of
    // "outside".
    auto report = captureFatal([] { FATAL("outside"); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, lastRaiseReport("outside"));
}

} // namespace
} // namespace qm::test
