/*
 * Tests color handling. interpretColor reads names and (r,g,b[,a]) tuples into a Color, and
 * colorText writes a Color back as text. The Lua bindings assignColor and pushColor are tested
 * through set and get closures that share one Field. Parse cases compare both the error outcome
 * from attempt and every component.
 */
#include "defs/color.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "core/error.h"
#include "defs/color_lua.h"
#include "defs/value_fixture.h"

namespace {

using ColorInterpreter = qm::test::ScratchTest;
using ColorText = qm::test::ScratchTest;

using qm::test::attempt;
using qm::test::ok;
using qm::test::Outcome;
using qm::test::recoverable;

struct ColorCase {
    const char* text;
    bool alpha;
    Outcome outcome;
    qm::Color color;
};

TEST_F(ColorInterpreter, NamesTuplesAndAlphaContexts) {
    // Names match case-sensitively and give alpha 255, as does a three-number tuple. When alpha is
    // false a four-number tuple fails, because only the (i,i,i) format is tried. Out-of-range
    // numbers report the offending value.
    const ColorCase cases[] = {
        {"BLACK", false, ok(), {true, 0, 0, 0, 255}},
        {"WHITE", true, ok(), {true, 255, 255, 255, 255}},
        {"RED", false, ok(), {true, 255, 0, 0, 255}},
        {"GREEN", false, ok(), {true, 0, 255, 0, 255}},
        {"BLUE", false, ok(), {true, 0, 0, 255, 255}},
        {"blue",
         true,
         recoverable("String \"blue\" failed to be interpreted in format \"(i,i,i,i)\""),
         {}},
        {"(1,2,3)", false, ok(), {true, 1, 2, 3, 255}},
        {" ( 10 , 20 , 30 ) ", true, ok(), {true, 10, 20, 30, 255}},
        // four numbers: accepted where alpha is allowed, the three-number reading elsewhere
        {"(1,2,3,128)", true, ok(), {true, 1, 2, 3, 128}},
        {"(1,2,3,128)",
         false,
         recoverable("String \"(1,2,3,128)\" failed to be interpreted in format \"(i,i,i)\""),
         {}},
        {"(256,0,0)", false, recoverable("256 outside allowed color value range [0,255]"), {}},
        {"(0,-1,0)", false, recoverable("-1 outside allowed color value range [0,255]"), {}},
        {"(0,0,0,300)", true, recoverable("300 outside allowed color value range [0,255]"), {}},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.alpha ? " with alpha" : ""));
        // A failed parse must leave this color equal to the default {} expected for the failing
        // cases.
        qm::Color color;
        EXPECT_EQ(attempt([&] { qm::interpretColor(c.text, color, c.alpha); }), c.outcome);
        EXPECT_EQ(color.present, c.color.present);
        EXPECT_EQ(color.r, c.color.r);
        EXPECT_EQ(color.g, c.color.g);
        EXPECT_EQ(color.b, c.color.b);
        EXPECT_EQ(color.a, c.color.a);
    }
}

TEST_F(ColorInterpreter, SetColorIsNotOverwritten) {
    qm::Color color{true, 1, 2, 3, 255};
    EXPECT_EQ(attempt([&] { qm::interpretColor("RED", color, false); }),
              qm::test::warning("Overwriting existing value"));
    // The warning leaves the color that was already set untouched, so red stays 1.
    EXPECT_EQ(color.r, 1);
}

TEST_F(ColorText, AlphaOnlyWhenNotOpaque) {
    // Alpha is written only when it differs from 255, even when it is 0.
    EXPECT_EQ(qm::colorText({true, 1, 2, 3, 255}), "(1,2,3)");
    EXPECT_EQ(qm::colorText({true, 1, 2, 3, 0}), "(1,2,3,0)");
}

// ---------------------------------------------------------------------------------------
// Scripts

struct Field {
    qm::Color color;
    bool allowNil;
};

int setColor(lua_State* L) {
    // The upvalue is the fixture's Field pushed as light userdata, so set and get share one color.
    auto* field = static_cast<Field*>(lua_touserdata(L, lua_upvalueindex(1)));
    qm::assignColor(L, 1, field->color, field->allowNil, true);
    return 0;
}

int getColor(lua_State* L) {
    auto* field = static_cast<Field*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Returns one value, the color as text or nil when none is present, as ReadsAsTextAndNil
    // shows.
    qm::pushColor(L, field->color);
    return 1;
}

class ColorScript : public qm::test::ScratchTest {
  protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushlightuserdata(L, &field);
        lua_pushcclosure(L, setColor, 1);
        lua_setglobal(L, "set");
        lua_pushlightuserdata(L, &field);
        lua_pushcclosure(L, getColor, 1);
        lua_setglobal(L, "get");
    }
    void TearDown() override {
        lua_close(L);
        // The base fixture's teardown still runs after the Lua state is closed.
        ScratchTest::TearDown();
    }

    // The error text of running code, or "" when it succeeds.
    std::string run(const char* code) {
        if (luaL_dostring(L, code) == 0) return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        // Without the "[string ...]:1: " position of the calling line.
        std::size_t position = message.find("]:1: ");
        return position == std::string::npos ? message : message.substr(position + 5);
    }

    lua_State* L = nullptr;
    // The color starts present as (9,9,9) and opaque, with nil allowed; tests change allowNil
    // directly.
    Field field{{true, 9, 9, 9, 255}, true};
};

TEST_F(ColorScript, ReadsAsTextAndNil) {
    EXPECT_EQ(run("assert(get() == '(9,9,9)')"), "");
    // Alpha 4 is kept, so reading the color back gives four numbers.
    EXPECT_EQ(run("set('(1,2,3,4)') assert(get() == '(1,2,3,4)')"), "");
    EXPECT_EQ(run("set(nil) assert(get() == nil)"), "");
    EXPECT_FALSE(field.color.present);
}

TEST_F(ColorScript, ReplacesASetColor) {
    EXPECT_EQ(run("set('GREEN')"), "");
    EXPECT_EQ(field.color.g, 255);
    EXPECT_EQ(field.color.r, 0);
}

TEST_F(ColorScript, RejectedValuesKeepTheColor) {
    // Each rejection names the Lua type that was given, so strings that fail to parse still report
    // "got string".
    const std::string bad = "bad argument #1 to 'set' (color string expected, got ";
    EXPECT_EQ(run("set('(1,2)')"), bad + "string)");
    EXPECT_EQ(run("set('(1,2,3,256)')"), bad + "string)");
    EXPECT_EQ(run("set(12)"), bad + "number)");
    field.allowNil = false;
    EXPECT_EQ(run("set(nil)"), bad + "nil)");
    // After four rejected sets the color is still the initial (9,9,9).
    EXPECT_TRUE(field.color.present);
    EXPECT_EQ(field.color.r, 9);
}

} // namespace
