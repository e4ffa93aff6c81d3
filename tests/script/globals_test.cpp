/*
 * Checks EType and elementTypeName against a plan with three element types: the test part, an
 * "element" type whose userdata records carry their own name, and a "material" type whose
 * describer reads light userdata as actor records. EType must name elements through their type or
 * describer and give Lua's own type names for every other value. A describer returning null, or a
 * number other than 1 in the registered metatable's "type" field, must end in a fatal report.
 */
#include "script/globals.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/error.h"
#include "script/lua_fixture.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// An object "element" standing for a GAME object, and actors as light userdata whose
// record starts with its concrete type code (ACTOR is 7).
struct TestObject {
    const char* typeName;
};
struct TestActor {
    uint32_t concreteType;
};

// Reads the name straight from the userdata record, so each object is named by what was stored in
// it and not by its metatable; in the first test that is "game object".
const char* describeObject(lua_State* L, int index) {
    return static_cast<const TestObject*>(lua_touserdata(L, index))->typeName;
}

const char* describeActor(lua_State* L, int index) {
    auto* actor = static_cast<const TestActor*>(lua_touserdata(L, index));
    // Any code but 7 yields null, which elementTypeName turns into the fatal report the second
    // test expects; code 3 there takes this path.
    return actor->concreteType == 7 ? "actor instance" : nullptr;
}

const ElementType kObjectType{
    .name = "element", .numericTypeField = true, .describe = describeObject};
// No numericTypeField here: light userdata has no metatable of its own, and in the first test the
// light userdata is named "actor instance", which only this describer returns.
const ElementType kMaterialType{.name = "material", .describe = describeActor};
const LuaSetupItem kItems[] = {
    {&kTestPartType, nullptr}, {&kObjectType, nullptr}, {&kMaterialType, nullptr}};
const LuaSetupPlan kPlan{.elementTypes = kItems};

class GlobalsTest : public LuaTest {
  protected:
    const LuaSetupPlan& plan() override { return kPlan; }
};

TEST_F(GlobalsTest, ETypeNamesElementsObjectsActorsAndPlainValues) {
    TestPart part;
    newElement(L, kTestPartType, &part);
    setGlobal("part");
    auto* object = static_cast<TestObject*>(lua_newuserdata(L, sizeof(TestObject)));
    object->typeName = "game object";
    luaL_getmetatable(L, "element");
    lua_setmetatable(L, -2);
    setGlobal("object");
    TestActor actor{7};
    lua_pushlightuserdata(L, &actor);
    setGlobal("actor");
    // EType(newproxy()) gives a userdata with no metatable, which falls back to "userdata";
    // EType(nil) is accepted and yields "nil", while the pcall with no argument at all must be
    // refused.
    run("names = table.concat({EType(part), EType(object), EType(actor), EType(1),\n"
        "    EType(nil), EType('s'), EType({}), EType(print), EType(true),\n"
        "    EType(coroutine.create(print)), EType(newproxy())}, ',')\n"
        "ok, message = pcall(function() local t = EType() return t end)");
    EXPECT_EQ(global("names"), "test part,game object,actor instance,number,nil,string,table,"
                               "function,boolean,thread,userdata");
    EXPECT_EQ(withoutPosition("message"), "bad argument #1 to 'EType' (value expected)");
}

TEST_F(GlobalsTest, ALightUserdataThatIsNoActorIsFatal) {
    TestActor notActor{3};
    lua_pushlightuserdata(L, &notActor);
    auto report = captureFatal([&] { elementTypeName(L, -1); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, fatalReportAt("script/globals.cpp", "if (!text) FATAL_BARE();"));
    lua_pop(L, 1);
}

// Scripts make metatables of their own with newproxy(true): a number there forges nothing.
TEST_F(GlobalsTest, ANumericTypeOnAScriptMadeMetatableIsAPlainUserdata) {
    run("local function forged(value)\n"
        "    local u = newproxy(true)\n"
        "    getmetatable(u).type = value\n"
        "    return u\n"
        "end\n"
        "local names = {}\n"
        "for _, value in ipairs({1, 2, 0, -1, 0.5}) do\n"
        "    local ok, name = pcall(EType, forged(value))\n"
        "    names[#names + 1] = tostring(ok) .. ' ' .. name\n"
        "end\n"
        "names[#names + 1] = EType(forged('made up'))\n"
        "result = table.concat(names, ',')");
    // A number in a script-made metatable's "type" gives "userdata" without error, whatever its
    // value; a string there is passed through as the name.
    EXPECT_EQ(global("result"), "true userdata,true userdata,true userdata,true userdata,"
                                "true userdata,made up");
}

TEST_F(GlobalsTest, AnyNumberButOneOnTheRegisteredElementMetatableIsFatal) {
    // Writes 2 into the registered "element" metatable itself, so the userdata made below inherits
    // the bad number.
    luaL_getmetatable(L, "element");
    lua_pushinteger(L, 2);
    lua_setfield(L, -2, "type");
    lua_pop(L, 1);
    lua_newuserdata(L, sizeof(TestObject));
    luaL_getmetatable(L, "element");
    lua_setmetatable(L, -2);
    auto report = captureFatal([&] { elementTypeName(L, -1); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, fatalReportAt("script/globals.cpp",
                                     "if (numbered && lua_tonumber(L, -1) != 1) FATAL_BARE();"));
    lua_pop(L, 1);
}

} // namespace
} // namespace qm::test
