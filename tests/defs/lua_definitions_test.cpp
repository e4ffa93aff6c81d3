/*
 * Tests reading Lua definition files. The file is run with CreateElement as a script global; each
 * call becomes a GroupRecord with its name, types, file and line and a DefinitionTree built from
 * its property table. The temporary loading state must be gone whether the run ends normally or
 * fatally. Further tests cover CreateElement called from running scripts, which builds objects at
 * once, loadDefinitionFile choosing the Lua reader by file name, and interpretGroupRecord turning
 * a record into a GameObject. Each test starts and ends with the registry and the Lua definition
 * state reset.
 */
#include "defs/lua_definitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/error.h"
#include "defs/definition_state.h"
#include "defs/defs_fixture.h"
#include "defs/registry.h"
#include "platform/platform.h"
#include "script/lua_fixture.h"
#include "script/script_state.h"
#include "support/fatal.h"
#include "world/game_definition.h"

namespace qm::test {
namespace {

// The only script global the fixture's Lua state is given.
constexpr LuaRegistrar kRegistrars[] = {registerCreateElement};

class LuaDefinitionsTest : public LuaTest {
  protected:
    const LuaSetupPlan& plan() override {
        // A function-local static, so the returned reference stays valid for the whole run.
        static const LuaSetupPlan plan{.scriptGlobals = kRegistrars};
        return plan;
    }
    void SetUp() override {
        // Reset comes before the base SetUp, so the Lua state is built over empty definitions;
        // TearDown resets again so nothing reaches the next test.
        resetDefinitions();
        LuaTest::SetUp();
    }
    void TearDown() override {
        resetDefinitions();
        LuaTest::TearDown();
    }
    // Runs source as the Lua definition file "defs.lua".
    RecordArray<GroupRecord> readLua(const std::string& source) {
        // Every call overwrites the same defs.lua in the fixture's directory.
        std::string path = dir.write("defs.lua", source);
        RecordArray<GroupRecord> records;
        readLuaDefinitions(path.c_str(), "defs.lua", records);
        return records;
    }
    std::optional<std::string> luaFault(const std::string& source) {
        // captureFatal yields the report of a fatal error raised during the read, or nothing when
        // the read completes; reportMessage then drops its location line.
        auto report = captureFatal([&] { readLua(source); });
        if (!report) return std::nullopt;
        return reportMessage(*report);
    }
    bool loadingKeysClear() {
        // Both registry fields must be nil after a load; they sit at -2 and -1 on the stack until
        // popped together.
        lua_getfield(L, LUA_REGISTRYINDEX, "0010");
        lua_getfield(L, LUA_REGISTRYINDEX, "0011");
        bool clear = lua_isnil(L, -1) && lua_isnil(L, -2);
        lua_pop(L, 2);
        return clear;
    }
    TempDir dir;
};

TEST_F(LuaDefinitionsTest, CreateElementCallsBecomeRecords) {
    RecordArray<GroupRecord> records =
        readLua("CreateElement('HERO', 'ACTOR OBJECT', {SPRITES = {IDLE = {PATH = 'a.png'}}})\n"
                "\n"
                "CreateElement('SPOT', 'ACTOR INSTANCES', {'FIRST', 'SECOND'})\n");
    ASSERT_EQ(records.count(), 2u);
    const GroupRecord& hero = records[0];
    EXPECT_STREQ(hero.name, "HERO");
    EXPECT_EQ(hero.abstractType, ABSTRACT_OBJECT);
    EXPECT_EQ(hero.concreteType, CONCRETE_ACTOR);
    // The call's line; every node of a Lua tree carries that same line, as the "@1" markers show.
    EXPECT_EQ(hero.line, 1);
    EXPECT_STREQ(groupFileName(hero), "defs.lua");
    EXPECT_EQ(dumpTree(hero.tree, true), "SPRITES@1{IDLE@1{PATH=a.png@1}}");
    const GroupRecord& spot = records[1];
    EXPECT_EQ(spot.abstractType, ABSTRACT_INSTANCE);
    EXPECT_EQ(spot.line, 3);
    // An array table gives bare items in their order.
    EXPECT_EQ(dumpTree(spot.tree), "FIRST SECOND");
    EXPECT_TRUE(loadingKeysClear());
    EXPECT_FALSE(definitionState().luaAccumulator.exists());
}

TEST_F(LuaDefinitionsTest, FileWithoutCallsYieldsAnEmptyArray) {
    RecordArray<GroupRecord> records = readLua("local x = 1\n");
    EXPECT_EQ(records.count(), 0u);
    // Even with no calls the array has room for one record.
    EXPECT_EQ(records.capacity(), 1u);
}

TEST_F(LuaDefinitionsTest, FunctionsAreHandedOverByReference) {
    RecordArray<GroupRecord> records =
        readLua("CreateElement('G', 'GAME OBJECT', {INIT = function() return 7 end})\n");
    ASSERT_EQ(records.count(), 1u);
    const TreeNode& init = records[0].tree.root.children[0];
    ASSERT_EQ(init.state, NODE_LEAF);
    // A function value is stored as a leaf whose text is an integer index into a table kept in the
    // registry; fetching and calling that entry shows it is the function from the file.
    int reference = std::stoi(treeString(records[0].tree, init.value));
    lua_getfield(L, LUA_REGISTRYINDEX, "0020");
    lua_rawgeti(L, -1, reference);
    ASSERT_TRUE(lua_isfunction(L, -1));
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    // Pops the function's result and the table.
    lua_pop(L, 2);
}

TEST_F(LuaDefinitionsTest, CallsFromAnotherFileNameThatFile) {
    std::string other =
        dir.write("other.lua", "\n\nCreateElement('O', 'MENU OBJECT', {K = 'v'})\n");
    RecordArray<GroupRecord> records = readLua("dofile('" + other + "')\n");
    ASSERT_EQ(records.count(), 1u);
    lua_Debug expected{};
    std::string chunk = "@" + other;
    // Loads an empty chunk under the same "@path" chunk name so lua_getinfo yields the short_src
    // Lua itself derives from it, which the record must carry as its file name.
    luaL_loadbuffer(L, "", 0, chunk.c_str());
    lua_getinfo(L, ">S", &expected);
    EXPECT_STREQ(groupFileName(records[0]), expected.short_src);
    EXPECT_EQ(records[0].line, 3);
}

TEST_F(LuaDefinitionsTest, LoadFailuresAreFatal) {
    EXPECT_EQ(luaFault("x = 1\nCreateElement(\n"), "defs.lua,3: unexpected symbol near '<eof>'\n");
    auto report = captureFatal([&] {
        RecordArray<GroupRecord> records;
        readLuaDefinitions((dir.path() + "/absent.lua").c_str(), "absent.lua", records);
    });
    ASSERT_TRUE(report);
    // A missing file is fatal under the display name passed in, not its full path.
    EXPECT_EQ(reportMessage(*report), "absent.lua: Cannot access file\n");
}

TEST_F(LuaDefinitionsTest, RuntimeErrorsCarryTracebackAndContext) {
    auto message = luaFault("CreateElement('A', 'MENU OBJECT', {K = 'v'})\nerror('boom')\n");
    ASSERT_TRUE(message);
    // rfind at position 0 checks that the message starts with this header.
    EXPECT_EQ(message->rfind("Unhandled Lua runtime error\n", 0), 0u) << *message;
    EXPECT_NE(message->find("defs.lua:2: boom"), std::string::npos) << *message;
    EXPECT_NE(message->find(
                  "\nActive context at the time of error: initialization context of defs.lua\n"),
              std::string::npos)
        << *message;
    // Nothing of the interrupted load survives it.
    EXPECT_TRUE(loadingKeysClear());
    EXPECT_FALSE(definitionState().luaAccumulator.exists());
}

TEST_F(LuaDefinitionsTest, TypeStringsAreStrict) {
    auto message = luaFault("CreateElement('A', 'MENU', {K = 'v'})\n");
    ASSERT_TRUE(message);
    // The type string needs both a concrete and an abstract word; 'MENU' alone fails as argument
    // 2.
    EXPECT_NE(message->find("bad argument #2 to 'CreateElement' (Missing token for abstract type)"),
              std::string::npos)
        << *message;
}

TEST_F(LuaDefinitionsTest, PropertyTablesTakeOnlyStringsFunctionsAndTables) {
    struct TableCase {
        const char* table;
        const char* message;
    };
    const TableCase cases[] = {
        {"{A = 5}", "Expected table, string or function value, received number"},
        {"{A = {B = true}}", "Expected table, string or function value, received boolean"},
        {"{{'x'}}", "Expected string or function value, received table"},
        {"{[true] = 'x'}", "Expected string or number key, received boolean"},
        {"{}", "Empty property table"},
        {"{A = {}}", "Empty property table"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.table);
        std::string source = std::string("CreateElement('X', 'MENU OBJECT', ") + c.table + ")\n";
        std::string path = dir.write("defs.lua", source);
        // EXPECT_EXIT runs the read in a child process that must exit with code 1; the expected
        // output is a regular expression, hence the escaped dot, and holds the file, the call's
        // line and the group name.
        EXPECT_EXIT(
            {
                RecordArray<GroupRecord> records;
                readLuaDefinitions(path.c_str(), "defs.lua", records);
            },
            ::testing::ExitedWithCode(1), std::string("\ndefs\\.lua,1: X: ") + c.message + "\n");
    }
}

// nest(n) is a property table whose deepest subtable, holding V, is at depth n.
constexpr const char* kNest = "local function nest(n)\n"
                              "    local t = {V = 'x'}\n"
                              "    for i = 1, n do t = {A = t} end\n"
                              "    return t\n"
                              "end\n";

TEST_F(LuaDefinitionsTest, SubtablesNestAHundredDeep) {
    RecordArray<GroupRecord> records =
        readLua(std::string(kNest) + "CreateElement('DEEP', 'MENU OBJECT', nest(100))\n");
    ASSERT_EQ(records.count(), 1u);
    // The expected dump wraps "V=x" in 100 A tables, one per pass of nest's loop.
    std::string expected = "V=x";
    for (int i = 0; i < 100; ++i)
        expected = "A{" + expected + "}";
    EXPECT_EQ(dumpTree(records[0].tree), expected);
}

TEST_F(LuaDefinitionsTest, DeeperAndCyclicTablesAreNestedTooDeeply) {
    const char* calls[] = {
        "CreateElement('DEEP', 'MENU OBJECT', nest(101))\n",
        "local t = {} t.A = t CreateElement('DEEP', 'MENU OBJECT', t)\n",
        "local t = {'item'} t.A = {B = t} CreateElement('DEEP', 'MENU OBJECT', t)\n",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        std::string path = dir.write("defs.lua", std::string(kNest) + call);
        EXPECT_EXIT(
            {
                RecordArray<GroupRecord> records;
                readLuaDefinitions(path.c_str(), "defs.lua", records);
            },
            ::testing::ExitedWithCode(1), "\ndefs\\.lua,6: DEEP: Table nested too deeply\n");
    }
}

TEST_F(LuaDefinitionsTest, ScriptsCreateObjectsIntoTheRightSet) {
    // At run time CreateElement builds the object at once; while the game is not running it goes
    // into the global set.
    run("CreateElement('LATE', 'GAME OBJECT', {FILES = 'x.txt'})");
    ObjectQuery query;
    query.name = "LATE";
    auto* game = static_cast<GameDefinition*>(findObject(query));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->files, std::vector<std::string>{"x.txt"});
    EXPECT_EQ(globalObjects(CONCRETE_GAME).count, 1u);

    // Once the game is running, a new object goes into the game's set, and findObject then returns
    // that newer one with its own files.
    definitionState().registry.gameRunning = true;
    run("CreateElement('LATE', 'GAME OBJECT', {FILES = {'y.txt', 'z.txt'}})");
    EXPECT_EQ(gameObjects(CONCRETE_GAME).count, 1u);
    game = static_cast<GameDefinition*>(findObject(query));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->files, (std::vector<std::string>{"y.txt", "z.txt"}));
}

TEST_F(LuaDefinitionsTest, ScriptObjectErrorsAreFatal) {
    // A bad property in a runtime call is fatal rather than recoverable.
    EXPECT_EXIT(run("CreateElement('BAD', 'GAME OBJECT', {BOGUS = 'x'})"),
                ::testing::ExitedWithCode(1), "\nFailed to interpret BOGUS\n");
}

TEST_F(LuaDefinitionsTest, LuaFilesThroughLoadDefinitionFile) {
    // The directory sits under the executable directory, and its last component becomes the
    // loading folder, so the bare name "defs.lua" resolves into it.
    TempDir local(platform::executableDirectory());
    scriptState().folders.loading = std::filesystem::path(local.path()).filename().string();
    local.write("defs.lua", "CreateElement('A', 'MENU OBJECT', {K = 'v'})\n");
    uint32_t abstractType = 9;
    uint32_t concreteType = 9;
    RecordArray<GroupRecord> records;
    loadDefinitionFile("defs.lua", ReadTypes, &abstractType, &concreteType, {.trees = &records});
    // A Lua file has no header to take types from, so ReadTypes reports zero for both and reads no
    // records.
    EXPECT_EQ(abstractType, 0u);
    EXPECT_EQ(concreteType, 0u);
    EXPECT_EQ(records.count(), 0u);
    loadDefinitionFile("defs.lua", ReadTrees, &abstractType, &concreteType, {.trees = &records});
    EXPECT_EQ(records.count(), 1u);
    // ReadObjects is not accepted for a Lua file and ends in a fatal report.
    EXPECT_TRUE(captureFatal([&] {
        RecordArray<GameObject> objects;
        loadDefinitionFile("defs.lua", ReadObjects, &abstractType, &concreteType,
                           {.objects = &objects});
    }));
    // Only a name whose very end is ".lua" in lower case counts, so "dir/.lua" does and
    // "defs.lua.txt" does not.
    EXPECT_FALSE(isLuaDefinitionName("defs.LUA"));
    EXPECT_FALSE(isLuaDefinitionName("dir.lua/defs"));
    EXPECT_TRUE(isLuaDefinitionName("dir/.lua"));
    EXPECT_FALSE(isLuaDefinitionName("defs.lua.txt"));
}

TEST_F(LuaDefinitionsTest, InterpretGroupRecordMatchesObjectsMode) {
    RecordArray<GroupRecord> records =
        readLua("CreateElement('G', 'GAME OBJECT', {FILES = {'a.txt', 'b.txt'}})\n"
                "CreateElement('H', 'GAME OBJECT', {BOGUS = 'x'})\n");
    ASSERT_EQ(records.count(), 2u);
    GameObject object;
    interpretGroupRecord(records[0], object);
    EXPECT_STREQ(object.name, "G");
    ASSERT_NE(object.definition, nullptr);
    EXPECT_EQ(static_cast<GameDefinition*>(object.definition)->files,
              (std::vector<std::string>{"a.txt", "b.txt"}));
    // Interpreting the record consumes its string storage.
    EXPECT_EQ(records[0].tree.strings.data, nullptr);
    gameObjectDestroy(object);
    // A property error comes back recoverable, located, with nothing left behind.
    GameObject failed;
    // tryFrame returns the error class instead of letting it propagate; a property fault is
    // recoverable and leaves the object without a name.
    int cls = tryFrame(0, nullptr, [&] { interpretGroupRecord(records[1], failed); });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_STREQ(latestMessage(), "defs.lua,2: H: Failed to interpret BOGUS");
    EXPECT_EQ(failed.name, nullptr);
}

// The message a group record's interpretation comes back with (empty when it succeeds).
std::string interpretFault(GroupRecord& record) {
    GameObject object;
    int cls = tryFrame(0, nullptr, [&] { interpretGroupRecord(record, object); });
    // Only a successful interpretation leaves an object to destroy.
    if (cls == 0) gameObjectDestroy(object);
    return cls == ERROR_RECOVERABLE ? latestMessage() : "";
}

// A value nobody read is reported at the line that gave it, with the group, whether the
// group came from a text file read as a tree or from a Lua file, and whether the check finds
// it at the next property or at the end of the group.
TEST_F(LuaDefinitionsTest, UnreadValuesOfTreesAreReportedWhereTheyWereWritten) {
    constexpr const char* kUnread = "Unaccessed element \"TRUE\" in parsed data";
    struct UnreadCase {
        const char* text;
        std::string message;
    };
    const UnreadCase textCases[] = {
        {"MENU\n[M]\n    OBJECT\n    IS_OVERLAY: TRUE\n    IS_FULLSCREEN\n",
         std::string("t.txt,4: M: ") + kUnread},
        {"MENU\n[M]\n    OBJECT\n    IS_FULLSCREEN\n    IS_OVERLAY: TRUE\n",
         std::string("t.txt,5: M: ") + kUnread},
    };
    for (const UnreadCase& c : textCases) {
        SCOPED_TRACE(c.text);
        // The first text has IS_FULLSCREEN after the value; the second has nothing after it.
        TextRead read = readTrees(c.text);
        ASSERT_EQ(read.records.count(), 1u);
        EXPECT_EQ(interpretFault(read.records[0]), c.message);
    }
    RecordArray<GroupRecord> records =
        readLua("CreateElement('M', 'MENU OBJECT', {'IS_FULLSCREEN'})\n"
                "CreateElement('N', 'MENU OBJECT', {IS_OVERLAY = 'TRUE'})\n");
    ASSERT_EQ(records.count(), 2u);
    // The bare IS_FULLSCREEN item reads cleanly, giving an empty message.
    EXPECT_EQ(interpretFault(records[0]), "");
    EXPECT_EQ(interpretFault(records[1]), std::string("defs.lua,2: N: ") + kUnread);
}

// At run time the group has no file: the script's chunk and line stand in for it.
TEST_F(LuaDefinitionsTest, UnreadValuesAtRunTimeNameTheCallingScript) {
    EXPECT_EXIT(run("assert(loadstring(\"\\nCreateElement('N', 'MENU OBJECT', "
                    "{IS_OVERLAY = 'TRUE'})\", '=probe'))()"),
                ::testing::ExitedWithCode(1),
                "\nprobe:2: N: Unaccessed element \"TRUE\" in parsed data\n");
}

// A GAME INSTANCE group is a launch request without a game, which ends the program; a Lua
// file's group ends it with the group's context, as a text file's does.
TEST_F(LuaDefinitionsTest, GameInstanceGroupsEndWithTheirGroupContext) {
    EXPECT_EQ(readFault("GAME INSTANCE\n[X]\n    K: v\n", ReadObjects),
              "t.txt,2: X: (No further explanation)\n");
    RecordArray<GroupRecord> records =
        readLua("\nCreateElement('X', 'GAME INSTANCE', {K = 'v'})\n");
    ASSERT_EQ(records.count(), 1u);
    auto report = captureFatal([&] {
        GameObject object;
        interpretGroupRecord(records[0], object);
    });
    ASSERT_TRUE(report);
    EXPECT_EQ(reportMessage(*report), "defs.lua,2: X: (No further explanation)\n");
}

} // namespace
} // namespace qm::test
