#include "script/registry_ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "script/lua_fixture.h"
#include "script/refs.h"
#include "script/script_state.h"

namespace qm::test {
namespace {

class RegistryRefTest : public LuaTest {
  protected:
    // A reference to a new table, which is also kept in the global "kept" so that the
    // table can be recognised after its slot is gone.
    RegistryRef takeKeptTable() {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        setGlobal("kept");
        return takeRef(L);
    }
    // Whether the registry slot id still holds the table of "kept".
    bool slotHoldsKept(int id) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, id);
        lua_getglobal(L, "kept");
        bool same = lua_rawequal(L, -1, -2);
        lua_pop(L, 2);
        return same;
    }
};

// What happens to a held reference, and whether its slot is released by it.
struct OwnershipCase {
    const char* name;
    std::function<void(lua_State* L, RegistryRef& held, RegistryRef& keeper)> act;
    bool slotReleased; // the table's slot no longer holds it afterwards
    bool heldEmpty;    // held is the empty reference afterwards
};

TEST_F(RegistryRefTest, EachWayOfLettingGoReleasesOrHandsOverTheSlot) {
    const OwnershipCase cases[] = {
        {"destroyed",
         [](lua_State*, RegistryRef& held, RegistryRef&) { RegistryRef gone = std::move(held); },
         true, true},
        {"reset", [](lua_State*, RegistryRef& held, RegistryRef&) { held.reset(); }, true, true},
        {"assigned over",
         [](lua_State* L, RegistryRef& held, RegistryRef&) {
             lua_pushboolean(L, 1);
             held = takeRef(L);
         },
         true, false},
        {"assigned the empty reference",
         [](lua_State*, RegistryRef& held, RegistryRef&) { held = RegistryRef(); }, true, true},
        {"moved to another owner",
         [](lua_State*, RegistryRef& held, RegistryRef& keeper) { keeper = std::move(held); },
         false, true},
        {"released to another owner",
         [](lua_State*, RegistryRef& held, RegistryRef& keeper) {
             keeper = RegistryRef::adopt(held.release());
         },
         false, true},
        {"kept", [](lua_State*, RegistryRef&, RegistryRef&) {}, false, false},
    };
    for (const OwnershipCase& test : cases) {
        SCOPED_TRACE(test.name);
        RegistryRef keeper;
        RegistryRef held = takeKeptTable();
        int id = held.id();
        ASSERT_FALSE(held.empty());
        ASSERT_TRUE(slotHoldsKept(id));
        test.act(L, held, keeper);
        EXPECT_EQ(!slotHoldsKept(id), test.slotReleased);
        EXPECT_EQ(held.empty(), test.heldEmpty);
        EXPECT_EQ(held.id() == kEmptyRefId, test.heldEmpty);
        if (!keeper.empty()) {
            EXPECT_EQ(keeper.id(), id);
            keeper.reset();
            EXPECT_FALSE(slotHoldsKept(id));
        }
    }
}

TEST_F(RegistryRefTest, PushesItsValueOrNilWhenEmpty) {
    RegistryRef held = takeKeptTable();
    held.push(L);
    lua_getglobal(L, "kept");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    RegistryRef none;
    none.push(L);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    none.reset();
    EXPECT_TRUE(none.empty());
}

TEST_F(RegistryRefTest, AReferenceToTheValueAtAnIndexLeavesTheStackAsItWas) {
    lua_getglobal(L, "print");
    int top = lua_gettop(L);
    RegistryRef ref = refTo(L, -1);
    EXPECT_EQ(lua_gettop(L), top);
    ref.push(L);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
}

// A record may outlive the state its reference was taken in: letting the reference go
// then must neither call into the closed state nor free a slot of the next one.
TEST_F(RegistryRefTest, AReferenceOfAClosedStateReleasesNothingInTheNext) {
    RegistryRef old = takeKeptTable();
    int id = old.id();
    luaShutdown();
    scriptState().shuttingDown = false;
    luaStartup(plan());
    L = luaState();
    RegistryRef fresh = takeKeptTable();
    ASSERT_EQ(fresh.id(), id);
    old.reset();
    EXPECT_TRUE(slotHoldsKept(id));
}

TEST_F(RegistryRefTest, WhileTheStateShutsDownAReleaseOnlyForgetsTheSlot) {
    RegistryRef held = takeKeptTable();
    int id = held.id();
    scriptState().shuttingDown = true;
    held.reset();
    scriptState().shuttingDown = false;
    EXPECT_TRUE(held.empty());
    EXPECT_TRUE(slotHoldsKept(id));
}

TEST_F(RegistryRefTest, ACountedOwnerGivesBackOneShareWhenItGoes) {
    ASSERT_EQ(luaL_loadstring(L, "return 1"), 0);
    CountedRef first = takeCounted(L, -1);
    lua_pop(L, 1);
    int id = first.id();
    EXPECT_EQ(referenceCount(id), 1);
    {
        CountedRef second = shareCounted(L, first);
        EXPECT_EQ(second.id(), id);
        EXPECT_EQ(referenceCount(id), 2);
        CountedRef moved = std::move(second);
        EXPECT_TRUE(second.empty());
        EXPECT_EQ(referenceCount(id), 2);
    }
    EXPECT_EQ(referenceCount(id), 1);
    first.reset();
    EXPECT_EQ(referenceCount(id), -1);
    EXPECT_TRUE(shareCounted(L, first).empty());
}

} // namespace
} // namespace qm::test
