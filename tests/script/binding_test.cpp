/*
 * Tests guard, which runs C++ work inside a bound Lua function and turns a RAISE during that work
 * into a Lua error shaped by a GuardRule. The global function "work" calls guardedCall, which
 * reads the rule from gRule and the kind of work from its integer argument. The rule's fields
 * decide the outcome. arg turns the error into an argument error, fallback supplies a message for
 * a raise that has none, and mask and failures decide which error classes stop the work and which
 * are fatal. It also covers guardWork, testElement and the self/registry field helpers.
 */
#include "script/binding.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "script/lua_fixture.h"

namespace qm::test {
namespace {

// Passed to raiseBare as the raise's source tag.
constexpr SourceTag kSourceTag = "B3A1D07E6C29F48";

// What the bound test function does inside its guard, chosen by its first argument.
enum class Work { Complete, Recoverable, Silent, Warning };

// A lua_CFunction cannot capture, so guardedCall reads its rule from this global; SetUp resets it
// before each test.
GuardRule gRule;

void doWork(Work work) {
    switch (work) {
    case Work::Complete:
        return;
    case Work::Recoverable:
        RAISE(ERROR_RECOVERABLE, "Value %d out of range", 7);
        return;
    case Work::Silent:
        // Raises without a message, so only the rule's fallback can supply one.
        raiseBare(ERROR_RECOVERABLE, kSourceTag, __LINE__);
        return;
    case Work::Warning:
        RAISE(ERROR_WARNING, "Overwriting existing value");
        return;
    }
}

int guardedCall(lua_State* L) {
    // The integer maps to Work by declaration order: 0 Complete, 1 Recoverable, 2 Silent, 3
    // Warning.
    auto work = static_cast<Work>(luaL_checkinteger(L, 1));
    guard(L, gRule, [&] { doWork(work); });
    // Reached only when guard returns normally, that is, when the work finished or its raise was
    // masked.
    lua_pushstring(L, "done");
    return 1;
}

class BindingTest : public LuaTest {
  protected:
    void SetUp() override {
        LuaTest::SetUp();
        gRule = {};
        lua_pushcfunction(L, guardedCall);
        setGlobal("work");
    }
    // The message of work(kind) called straight from pcall (so no script position is in
    // front of it), or "done".
    std::string outcome(Work kind) {
        // On failure pcall puts the error message into result, and on success it stores "done".
        run(("ok, result = pcall(work, " + std::to_string(static_cast<int>(kind)) + ")").c_str());
        return global("result");
    }
};

TEST_F(BindingTest, AGuardTurnsARaiseIntoTheLuaErrorOfItsRule) {
    // With an arg set, the message is wrapped as argument #arg of an unnamed function ('?'). The
    // default rule lets a warning pass and the work finish. With mask 0 and warnings among the
    // failures, the warning's message becomes the error.
    struct Case {
        const char* name;
        GuardRule rule;
        Work work;
        std::string expected;
    } const cases[] = {
        {"completed work", {}, Work::Complete, "done"},
        {"plain error", {}, Work::Recoverable, "Value 7 out of range"},
        {"argument error",
         {.arg = 2},
         Work::Recoverable,
         "bad argument #2 to '?' (Value 7 out of range)"},
        {"fallback for a raise without message",
         {.fallback = "Invalid input"},
         Work::Silent,
         "Invalid input"},
        {"a masked warning does not stop the work", {}, Work::Warning, "done"},
        {"an unmasked warning the rule accepts",
         {.mask = 0, .failures = ERROR_RECOVERABLE | ERROR_WARNING},
         Work::Warning,
         "Overwriting existing value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gRule = c.rule;
        EXPECT_EQ(outcome(c.work), c.expected);
        // Whether the work raised or not, guard leaves no frame behind.
        EXPECT_EQ(frameDepth(), 0);
    }
}

TEST_F(BindingTest, APlainErrorCarriesTheCallersPosition) {
    gRule = {};
    // Called from inside a Lua function, so the message gains that caller's position prefix.
    run("ok, result = pcall(function() work(1) end)");
    EXPECT_EQ(withoutPosition("result"), "Value 7 out of range");
    EXPECT_NE(global("result"), "Value 7 out of range");
}

TEST_F(BindingTest, AClassTheRuleDoesNotExpectIsFatal) {
    gRule = {.mask = 0};
    // The rule neither masks the warning nor lists it among failures, so the process exits with
    // code 1 and prints an ERROR line.
    EXPECT_EXIT(run("work(3)"), ::testing::ExitedWithCode(1), "ERROR 5C1E07A93B4D2F6:");
}

TEST_F(BindingTest, GuardWorkReportsWithoutRaising) {
    std::string message;
    // guardWork reports through its return value and an optional message pointer instead of
    // raising into Lua.
    EXPECT_TRUE(guardWork(
        {}, [] { doWork(Work::Complete); }, &message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(guardWork(
        {}, [] { doWork(Work::Recoverable); }, &message));
    EXPECT_EQ(message, "Value 7 out of range");
    // The message pointer may be left out.
    EXPECT_FALSE(guardWork({}, [] { doWork(Work::Recoverable); }));
    EXPECT_EQ(frameDepth(), 0);
}

TEST_F(BindingTest, ElementTestAnswersWithoutRaising) {
    TestPart part;
    newElement(L, kTestPartType, &part);
    setGlobal("part");
    newElement(L, kTestSidePartType, &part);
    setGlobal("side");
    lua_pushlightuserdata(L, &part);
    setGlobal("light");
    // Nil, a number, a string, a table, an element of another type and a light userdata are all
    // rejected with nullptr.
    for (const char* other : {"nil", "1", "'part'", "{}", "side", "light"}) {
        SCOPED_TRACE(other);
        run((std::string("value = ") + other).c_str());
        lua_getglobal(L, "value");
        EXPECT_EQ(testElement(L, -1, kTestPartType), nullptr);
        lua_pop(L, 1);
    }
    lua_getglobal(L, "part");
    ElementUserdata* element = testElement(L, -1, kTestPartType);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->record, &part);
    // The stale flag does not change the type check, and the stack stays at one value.
    element->stale = true; // a stale handle is still of its type
    EXPECT_EQ(testElement(L, -1, kTestPartType), element);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
}

TEST_F(BindingTest, SelfAndReferencedFields) {
    lua_newtable(L);
    // takeRef pops the table into a registry reference; setReferencedField then pops the integer
    // into that table as "answer".
    RegistryRef table = takeRef(L);
    lua_pushinteger(L, 42);
    setReferencedField(L, table, "answer");
    setSelf(L, table);
    run("seen = self.answer");
    EXPECT_EQ(global("seen"), "42");
    // An empty reference clears the global self back to nil.
    setSelf(L, RegistryRef());
    EXPECT_EQ(global("self"), "nil");
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
} // namespace qm::test
