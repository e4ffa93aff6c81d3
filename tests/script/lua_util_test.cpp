/*
 * Tests the lua_util helpers: orderedNext's two-phase iteration, building a metadata table from
 * property paths, turning call arguments into path entries, naming the active context, and
 * clamping numbers into integer ranges. TestPath supplies a property path from plain strings and
 * counts element reads. Each test runs in a fresh LuaTest state, and most also check that the
 * helper leaves the Lua stack as it found it.
 */
#include "script/lua_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "script/lua_fixture.h"
#include "script/refs.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// A property path as plain strings, counting reads like the reader's accessor does.
class TestPath : public PathElements {
  public:
    explicit TestPath(std::vector<const char*> elements) : elements_(std::move(elements)) {}
    int count() const override { return static_cast<int>(elements_.size()); }
    // Counts each read so a test can check that the reader went through element().
    const char* element(int position) override {
        ++reads;
        return elements_[position];
    }
    int reads = 0;

  private:
    std::vector<const char*> elements_;
};

using LuaUtilTest = LuaTest;

TEST_F(LuaUtilTest, OrderedNextVisitsTheLeadingIntegersThenTheRestInNextOrder) {
    run("t = {[1] = 'a', [2] = 'b', [4] = 'd', x = 'y'}");
    lua_getglobal(L, "t");
    int table = lua_gettop(L);
    // The expected second phase: lua_next order without the keys 1 and 2.
    std::vector<std::string> rest;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        lua_pop(L, 1);
        // The key is read from a copy because lua_tostring on a number key turns it into a string
        // in place, which would confuse lua_next.
        lua_pushvalue(L, -1);
        std::string key = lua_tostring(L, -1);
        lua_pop(L, 1);
        // 1 and 2 are dropped because orderedNext visits them first; 4 is not contiguous with
        // them, so it stays with the rest.
        if (key != "1" && key != "2") rest.push_back(key);
    }
    std::vector<std::string> visited;
    std::vector<int> states;
    int state = 0;
    lua_pushnil(L);
    while (orderedNext(L, table, state)) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        visited.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
        states.push_back(state);
    }
    EXPECT_EQ(lua_gettop(L), table);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(visited, (std::vector<std::string>{"1", "2", rest[0], rest[1]}));
    // The state follows the integer count through 1 and 2, then keeps one value for every key of
    // the second phase.
    EXPECT_EQ(states, (std::vector<int>{1, 2, -3, -3}));
    lua_pop(L, 1);
}

TEST_F(LuaUtilTest, OrderedNextOnAnEmptyTableEndsAtOnce) {
    lua_newtable(L);
    int state = 0;
    lua_pushnil(L);
    // orderedNext returns false at once and pops the nil key, so only the table stays on the
    // stack.
    EXPECT_FALSE(orderedNext(L, -2, state));
    EXPECT_EQ(state, -1);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
}

TEST_F(LuaUtilTest, MetadataBecomesStringFieldsArraysAndNestedTables) {
    RegistryRef slot;
    TestPath a1({"METADATA", "a", "1"}), a2({"METADATA", "a", "2"}), b({"METADATA", "b"}),
        nested({"METADATA", "stats", "speed", "3"}), once({"METADATA", "c", "x"});
    // The last argument 1 skips the leading "METADATA" element; the final element is the value and
    // the one before it is its key.
    for (TestPath* path : {&a1, &a2, &b, &nested, &once})
        metadataToTable(L, slot, *path, 1);
    ASSERT_FALSE(slot.empty());
    EXPECT_EQ(lua_gettop(L), 0);
    slot.push(L);
    setGlobal("meta");
    run("shape = type(meta.a) .. ' ' .. meta.a[1] .. ' ' .. meta.a[2] .. ' ' .. #meta.a\n"
        "first = meta[1] .. ' ' .. type(meta[1]) .. ' ' .. #meta\n"
        "nested = meta.stats.speed .. ' ' .. type(meta.stats.speed) .. ' ' .. meta.c");
    // Key "a" appears twice with values 1 and 2, so it becomes an array of the two strings in path
    // order; "c" appears once and stays a plain string.
    EXPECT_EQ(global("shape"), "table 1 2 2");
    // A path with only one element after the prefix adds its value to the root's array part: "b"
    // becomes meta[1].
    EXPECT_EQ(global("first"), "b string 1");
    EXPECT_EQ(global("nested"), "3 string x");
    EXPECT_GT(a1.reads, 0);
}

TEST_F(LuaUtilTest, MetadataWithAMissingElementIsRecoverable) {
    RegistryRef slot;
    TestPath empty({"METADATA"}), gap({"METADATA", "k", nullptr});
    for (TestPath* path : {&empty, &gap}) {
        // tryFrame returns the error class; a path with nothing after the prefix and one with a
        // null element both fail as recoverable and leave the stack empty.
        int cls = tryFrame(0, nullptr, [&] { metadataToTable(L, slot, *path, 1); });
        EXPECT_EQ(cls, ERROR_RECOVERABLE);
        EXPECT_STREQ(latestMessage(), "Missing property");
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaUtilTest, MetadataUnderAValueOfAnotherTypeIsFatal) {
    RegistryRef slot;
    TestPath path({"k", "v"});
    // With skip 0, "k" holds "v"; overwriting it with a boolean leaves the deeper path no table to
    // descend into.
    metadataToTable(L, slot, path, 0);
    slot.push(L);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "k");
    lua_pop(L, 1);
    TestPath deeper({"k", "v", "w"});
    EXPECT_TRUE(captureFatal([&] { metadataToTable(L, slot, deeper, 0); }));
}

TEST_F(LuaUtilTest, ArgumentsBecomePathEntriesWithFunctionsHandedOver) {
    lua_pushcfunction(L, [](lua_State* L) {
        std::vector<std::string> path;
        // Returns the position of the first argument it cannot take, or 0 when all were taken.
        int bad = argumentsToPath(L, path);
        lua_pushinteger(L, bad);
        std::string joined;
        for (const std::string& entry : path)
            joined += entry + "|";
        lua_pushstring(L, joined.c_str());
        return 2;
    });
    setGlobal("Path");
    // The first argument is nil in each call and adds nothing to the path; in the third call 5
    // sits at position 3, so the result is 3 and "C" is never reached.
    run("bad1, path1 = Path(nil, 'A', 'B')\n"
        "bad2, path2 = Path(nil, 'A', function() end)\n"
        "bad3, path3 = Path(nil, 'A', 5, 'C')");
    EXPECT_EQ(global("bad1"), "0");
    EXPECT_EQ(global("path1"), "A|B|");
    EXPECT_EQ(global("bad2"), "0");
    // The function waits in "0020" under the number written into the path.
    std::string path2 = global("path2");
    ASSERT_EQ(path2.substr(0, 2), "A|");
    // The text after "A|" is the reference number under which the function was stored in the
    // hand-over table.
    int ref = std::stoi(path2.substr(2));
    lua_getfield(L, LUA_REGISTRYINDEX, kHandOverKey);
    lua_rawgeti(L, -1, ref);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ(global("bad3"), "3");
    EXPECT_EQ(global("path3"), "A|");
}

TEST_F(LuaUtilTest, ActiveContextNamesTheInitialisationOrTheElementInSelf) {
    EXPECT_EQ(activeContext(L), "unknown context");
    run("self = 'not an element'");
    // A self that is not an element is treated like no self.
    EXPECT_EQ(activeContext(L), "unknown context");

    TestRecord record;
    pushTestRecord(L, record);
    setGlobal("self");
    EXPECT_EQ(activeContext(L), "test record context");
    run("self.name = 'MAIN_MENU'");
    EXPECT_EQ(activeContext(L), "test record context of MAIN_MENU");
    run("self.name = 12");
    // A number name is shown as text; a table name is dropped and the plain context remains.
    EXPECT_EQ(activeContext(L), "test record context of 12");
    run("self.name = {}");
    EXPECT_EQ(activeContext(L), "test record context");

    // A name read that raises ("Invalid index" here) leaves the name out.
    TestPart part;
    pushCachedElement(L, part.handle, kTestPartType, &part);
    setGlobal("self");
    EXPECT_EQ(activeContext(L), "test part context");

    static const char name[] = "HERO";
    lua_pushlightuserdata(L, const_cast<char*>(name));
    lua_setfield(L, LUA_REGISTRYINDEX, kLoadingNameKey);
    // A loading name in the registry wins over self, which here still holds the part.
    EXPECT_EQ(activeContext(L), "initialization context of HERO");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaUtilTest, NumbersClampToTheRangeBeforeTheyBecomeIntegers) {
    // The argument is a Lua expression, so that the value is made the way scripts make it.
    lua_pushcfunction(L, [](lua_State* L) -> int {
        lua_pushinteger(L, checkInt32(L, 1));
        // The clamped result is pushed as a number so that Lua's tostring gives text to compare.
        lua_pushnumber(L, static_cast<lua_Number>(checkClampedInteger(L, 1, -5, 9)));
        return 2;
    });
    setGlobal("Narrow");
    // Out-of-range values and infinities saturate at the bounds, NaN gives 0, fractions truncate
    // toward zero (7.9 to 7, -0.5 to 0), and numeric strings are coerced.
    const struct {
        const char* value;
        const char* int32; // clamped to the 32-bit range
        const char* small; // clamped to [-5, 9]
    } cases[] = {
        {"2^31 - 1", "2147483647", "9"},
        {"-2^31", "-2147483648", "-5"},
        {"2^31", "2147483647", "9"},
        {"-2^31 - 1", "-2147483648", "-5"},
        {"2^40", "2147483647", "9"},
        {"-2^40", "-2147483648", "-5"},
        {"2^40 + 3", "2147483647", "9"},
        {"2^63", "2147483647", "9"},
        {"1e300", "2147483647", "9"},
        {"-1e300", "-2147483648", "-5"},
        {"1/0", "2147483647", "9"},
        {"-1/0", "-2147483648", "-5"},
        {"0/0", "0", "0"},
        {"7.9", "7", "7"},
        {"-4.9", "-4", "-4"},
        {"'12'", "12", "9"},
        {"0x7fffffff", "2147483647", "9"},
        {"-0.5", "0", "0"},
    };
    for (const auto& c : cases) {
        run((std::string("a, b = Narrow(") + c.value + ")").c_str());
        EXPECT_EQ(global("a"), c.int32) << c.value;
        EXPECT_EQ(global("b"), c.small) << c.value;
    }
    run("ok, message = pcall(Narrow, {})");
    // The C function is called through pcall with no name to report, so Lua puts '?' in the
    // message.
    EXPECT_EQ(global("message"), "bad argument #1 to '?' (number expected, got table)");
    // The whole 64-bit range: its bounds convert to doubles that are no longer in range.
    EXPECT_EQ(clampNumber(0x1p63, INT64_MIN, INT64_MAX), INT64_MAX);
    EXPECT_EQ(clampNumber(-0x1p63, INT64_MIN, INT64_MAX), INT64_MIN);
    // 2^62 is exactly representable and well inside the range, so it comes back unchanged.
    EXPECT_EQ(clampNumber(0x1p62, INT64_MIN, INT64_MAX), int64_t{1} << 62);
}

} // namespace
} // namespace qm::test
