/*
 * Tests element userdata: the metatable each ElementType gets, field reads, setters and read-only
 * writes, methods, pairs and ipairs. It also covers cached handles, stale handles and collection.
 * The fixture creates three elements as globals. "record" has a backing table for free keys,
 * "part" is cached under its handle, and "list" is iterable. A local actor type checks writes that
 * go through a named mask table.
 */
#include "script/element.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "script/lua_fixture.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// A type whose writes go through a mask stored under a name of its own, as the shared
// metatable of actors keeps "actor".
void addActorMask(lua_State* L, int metatable) {
    // Builds a mask whose "name" entry is the read-only raiser and stores it in the metatable
    // under "actor". The metatable is reached by its absolute stack index, because the new table
    // now sits on top.
    lua_newtable(L);
    scriptState().refs.readOnlyRaiser.push(L);
    lua_setfield(L, -2, "name");
    lua_setfield(L, metatable, "actor");
}

int actorNewIndex(lua_State* L) {
    // Fixes the stack to object, key and value, so the fixed indexes below hold however the
    // function was called.
    lua_settop(L, 3);
    // writeThroughMask raises for a masked key such as "name"; for any other key it returns false,
    // and the key is recorded in storedKey.
    if (!writeThroughMask(L, "actor")) {
        lua_pushvalue(L, 2);
        lua_setglobal(L, "storedKey");
    }
    return 0;
}

const ElementType kTestActorType{
    .name = "test actor", .newindex = actorNewIndex, .complete = addActorMask};

class ElementTest : public LuaTest {
  protected:
    void SetUp() override {
        LuaTest::SetUp();
        pushTestRecord(L, record);
        setGlobal("record");
        pushCachedElement(L, part.handle, kTestPartType, &part);
        setGlobal("part");
        newElement(L, kTestListType, &list);
        setGlobal("list");
    }
    TestRecord record;
    TestPart part{.value = 5};
    TestList list{"a", "b", "c"};
};

TEST_F(ElementTest, MetatableCanNeitherBeReadNorReplaced) {
    run("got = getmetatable(record)\n"
        "ok, message = pcall(function() local m = setmetatable(part, {}) return m end)");
    // getmetatable yields false rather than the metatable, and setmetatable rejects a userdata as
    // its first argument.
    EXPECT_EQ(global("got"), "false");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(withoutPosition("message"),
              "bad argument #1 to 'setmetatable' (table expected, got userdata)");
}

TEST_F(ElementTest, PairsAndIpairsIterateWithTheTypesOwnSteps) {
    run("seen = ''\n"
        "for k, v in pairs(list) do seen = seen .. k .. '=' .. v .. ' ' end\n"
        "indexed = ''\n"
        "for i, v in ipairs(list) do indexed = indexed .. i .. '=' .. v .. ' ' end\n"
        "length = #list");
    // pairs walks the list's own keys ("item1" and so on), ipairs walks the indices 1 to 3, and #
    // gives 3.
    EXPECT_EQ(global("seen"), "item1=a item2=b item3=c ");
    EXPECT_EQ(global("indexed"), "1=a 2=b 3=c ");
    EXPECT_EQ(global("length"), "3");
}

TEST_F(ElementTest, PairsOnABackedElementWalksItsBackingTable) {
    run("record.colour = 'red'\n"
        "count, colour = 0, nil\n"
        "for k, v in pairs(record) do count = count + 1; if k == 'colour' then colour = v end end");
    // Only the one free key set on the backing table is counted; built-in fields are not part of
    // the walk.
    EXPECT_EQ(global("count"), "1");
    EXPECT_EQ(global("colour"), "red");
}

TEST_F(ElementTest, ReadOnlyFieldsFailWhileFreeKeysOfTheBackingTableRoundTrip) {
    run("ok, message = pcall(function() record.id = 3 end)\n"
        "record.anything = 'kept'\n"
        "record[7] = true\n"
        "back, seven, id = record.anything, record[7], record.id");
    EXPECT_EQ(global("ok"), "false");
    // Writing the read-only id fails as argument #2, while free keys of any type round-trip
    // through the backing table.
    EXPECT_EQ(global("message"), "bad argument #2 to '?' (Tried to write read-only field)");
    EXPECT_EQ(global("back"), "kept");
    EXPECT_EQ(global("seven"), "true");
    EXPECT_EQ(global("id"), "nil");
}

TEST_F(ElementTest, SettersReceiveTheWriteAndRefreshedEntriesAreCurrent) {
    run("record.size = 21\n"
        "size, computed = record.size, record.computed\n"
        "ok, message = pcall(function() record.size = 'big' end)");
    // The setter stores 21 in the C++ record, and computed is refreshed on read as 42, twice the
    // size. A non-number is rejected as argument #3.
    EXPECT_EQ(record.size, 21);
    EXPECT_EQ(global("size"), "21");
    EXPECT_EQ(global("computed"), "42");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(global("message"), "bad argument #3 to '?' (number expected, got string)");
}

TEST_F(ElementTest, FieldsMethodsAndUnknownKeysOfAnElementWithoutBackingTable) {
    run("value, twice = part.value, part.twice\n"
        "added = part:Add(3)\n"
        "ok1, unknown = pcall(function() return part.nothing end)\n"
        "ok2, numeric = pcall(function() return part[1] end)\n"
        "ok3, written = pcall(function() part.value = 1 end)\n"
        "ok4, badself = pcall(part.Add, 5, 1)");
    // Add(3) turns 5 into 8 and writes that back to the C++ part. Unknown string keys and numeric
    // keys fail as "Invalid index", and a number passed as self fails the type check.
    EXPECT_EQ(global("value"), "5");
    EXPECT_EQ(global("twice"), "10");
    EXPECT_EQ(global("added"), "8");
    EXPECT_EQ(part.value, 8);
    EXPECT_EQ(withoutPosition("unknown"), "bad argument #2 to '__index' (Invalid index)");
    EXPECT_EQ(withoutPosition("numeric"), "bad argument #2 to '__index' (Invalid index)");
    EXPECT_EQ(global("written"), "bad argument #2 to '?' (Tried to write read-only field)");
    EXPECT_EQ(global("badself"), "bad argument #1 to '?' (test part expected, got number)");
}

TEST_F(ElementTest, AKeyWithAnEmbeddedZeroNamesNoField) {
    // The key has "value" as its C-string prefix, but the full Lua string with its NUL must not
    // match that field.
    run("ok, message = pcall(function() return part['value\\0x'] end)");
    EXPECT_EQ(withoutPosition("message"), "bad argument #2 to '__index' (Invalid index)");
}

TEST_F(ElementTest, ACachedHandleIsTheSameValueOnEveryRead) {
    pushCachedElement(L, part.handle, kTestPartType, &part);
    setGlobal("again");
    // rawequal shows that pushing the same handle again returns the very userdata cached before.
    run("same = rawequal(part, again)");
    EXPECT_EQ(global("same"), "true");
}

TEST_F(ElementTest, StaleHandlesRaiseTheirMessage) {
    TestPart side{.value = 1};
    pushCachedElement(L, side.handle, kTestSidePartType, &side);
    setGlobal("side");
    // Marking part stale sets its handle to -2. Each type raises its own stale message for reads,
    // writes and method lookups alike.
    staleCachedElement(L, part.handle);
    staleCachedElement(L, side.handle);
    EXPECT_EQ(part.handle, -2);
    run("ok1, read = pcall(function() return part.value end)\n"
        "ok2, written = pcall(function() part.value = 2 end)\n"
        "ok3, method = pcall(function() return part.Add end)\n"
        "ok4, shared = pcall(function() return side.value end)");
    EXPECT_EQ(withoutPosition("read"), "bad argument #1 to '__index' (Stale test part)");
    EXPECT_EQ(withoutPosition("written"), "bad argument #1 to '__newindex' (Stale test part)");
    EXPECT_EQ(withoutPosition("method"), "bad argument #1 to '__index' (Stale test part)");
    EXPECT_EQ(withoutPosition("shared"), "bad argument #1 to '__index' (Stale test part kind)");
}

TEST_F(ElementTest, CollectionReleasesAHandleOnceAndNeverWhileShuttingDown) {
    TestPart collected, stale, atShutdown;
    // The collected element is released once and the stale one never. The last element is still
    // held by the global when luaShutdown runs, because the loop breaks before clearing it, and it
    // is not released.
    for (TestPart* p : {&collected, &stale, &atShutdown}) {
        newElement(L, kTestPartType, p);
        setGlobal("temporary");
        if (p == &stale) {
            lua_getglobal(L, "temporary");
            static_cast<ElementUserdata*>(lua_touserdata(L, -1))->stale = true;
            lua_pop(L, 1);
        }
        if (p == &atShutdown) break;
        run("temporary = nil");
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    EXPECT_EQ(collected.released, 1);
    EXPECT_EQ(stale.released, 0);
    luaShutdown();
    EXPECT_EQ(atShutdown.released, 0);
}

TEST_F(ElementTest, AWriteCanGoThroughAMaskNamedByTheType) {
    registerElementType(L, kTestActorType);
    newElement(L, kTestActorType, nullptr);
    setGlobal("actor");
    run("ok, message = pcall(function() actor.name = 'other' end)\n"
        "actor.hp = 3");
    EXPECT_EQ(global("message"), "bad argument #2 to '?' (Tried to write read-only field)");
    EXPECT_EQ(global("storedKey"), "hp");
}

TEST_F(ElementTest, RegisteringATypeTwiceIsFatal) {
    // The fixture has already registered the list type, so luaL_newmetatable finds its name in the
    // registry and the call ends in FATAL_BARE.
    auto report = captureFatal([&] { registerElementType(L, kTestListType); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, fatalReportAt("script/element.cpp",
                                     "if (!luaL_newmetatable(L, type.name)) FATAL_BARE();"));
}

} // namespace
} // namespace qm::test
