/*
 * Defines the four test element types the fixture header declares, with the LuaTest set-up,
 * tear-down and script helpers. A test record keeps its fields in a backing table held by a
 * registry reference: the "size" setter writes both the C++ record and that table, and the refresh
 * hook rewrites "computed" from the record. Test parts serve field reads through parallel name and
 * getter arrays, add the method Add and count releases from __gc; the side part copies all of
 * those handlers. Test lists iterate themselves through listNext and listGeti. LuaTest starts a
 * fresh engine state from plan() before each test and shuts it down after.
 */
#include "script/lua_fixture.h"

#include "app/app_state.h"
#include "script/refs.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// --- test record: backing table, mask with a read-only field and a setter, refresh

int recordBacking(const void* record) {
    return static_cast<const TestRecord*>(record)->backing;
}

void recordRefresh(lua_State* L, void* record) {
    auto* test = static_cast<TestRecord*>(record);
    lua_rawgeti(L, LUA_REGISTRYINDEX, test->backing);
    // computed is twice the record's size at refresh time, so a size of 5 reads back as 10.
    lua_pushinteger(L, test->size * 2);
    lua_setfield(L, -2, "computed");
    lua_pop(L, 1);
}

int recordSetSize(lua_State* L) {
    auto* record = static_cast<TestRecord*>(checkElement(L, 1, handlerType(L))->record);
    // Arguments follow __newindex order (element, key, value), so the new value is at index 3.
    record->size = static_cast<int>(luaL_checkinteger(L, 3));
    // The backing table is written as well, so later reads of "size" see the new value and not the
    // old one.
    lua_rawgeti(L, LUA_REGISTRYINDEX, record->backing);
    lua_pushvalue(L, 3);
    lua_setfield(L, -2, "size");
    return 0;
}

// The "id" entry has no setter, which keeps it read-only; "size" writes through recordSetSize.
constexpr MaskEntry kRecordMask[] = {{"id", 0, nullptr}, {"size", 0, recordSetSize}};

// --- test part: fields, a method, release on collection

int partValue(lua_State* L, void* record) {
    lua_pushinteger(L, static_cast<TestPart*>(record)->value);
    return 1;
}

int partTwice(lua_State* L, void* record) {
    lua_pushinteger(L, 2 * static_cast<TestPart*>(record)->value);
    return 1;
}

int partAdd(lua_State* L) {
    auto* part = static_cast<TestPart*>(checkElement(L, 1, handlerType(L))->record);
    part->value += static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushinteger(L, part->value);
    return 1;
}

void partRelease(lua_State*, ElementUserdata* element) {
    auto* part = static_cast<TestPart*>(element->record);
    ++part->released;
    // Back to -2, the value a fresh TestPart starts with, so tests can see both that the release
    // ran and that the cached handle was dropped.
    part->handle = -2;
}

// Names and getters pair by position: "value" reads partValue and "twice" reads partTwice, so both
// arrays must keep the same length and order.
constexpr const char* kPartFieldNames[] = {"value", "twice"};
constexpr FieldGetter kPartFieldGetters[] = {partValue, partTwice};
constexpr luaL_Reg kPartMethods[] = {{"Add", partAdd}};

// --- test list: its own steps

TestList& checkList(lua_State* L) {
    return *static_cast<TestList*>(checkElement(L, 1, handlerType(L))->record);
}

int listNext(lua_State* L) {
    TestList& list = checkList(L);
    size_t next = 0;
    // Keys look like "item3": skipping the four-character prefix leaves the 1-based number, which
    // is also the 0-based index of the next item; from "item2" next is 2, so "item3" and list[2]
    // come back.
    if (!lua_isnil(L, 2)) next = std::stoul(lua_tostring(L, 2) + 4);
    // Returning nothing ends the iteration, also on the first call for an empty list.
    if (next >= list.size()) return 0;
    lua_pushfstring(L, "item%d", static_cast<int>(next + 1));
    lua_pushstring(L, list[next].c_str());
    return 2;
}

int listGeti(lua_State* L) {
    TestList& list = checkList(L);
    // The key given is the previous index, starting at 0, so 0 yields 1 and list[0]; once it
    // equals the size the call returns nothing.
    lua_Integer next = luaL_checkinteger(L, 2) + 1;
    if (next > static_cast<lua_Integer>(list.size())) return 0;
    lua_pushinteger(L, next);
    lua_pushstring(L, list[next - 1].c_str());
    return 2;
}

int listLength(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(checkList(L).size()));
    return 1;
}

const LuaSetupItem kTestItems[] = {
    {&kTestRecordType, nullptr},
    {&kTestPartType, nullptr},
    {&kTestSidePartType, nullptr},
    {&kTestListType, nullptr},
};

} // namespace

const ElementType kTestRecordType{
    .name = "test record",
    .index = elementIndex,
    .newindex = elementNewIndex,
    .next = elementBackingNext,
    .mask = kRecordMask,
    .backingTable = recordBacking,
    .refresh = recordRefresh,
};

const ElementType kTestPartType{
    .name = "test part",
    .index = elementIndex,
    .newindex = elementNewIndex,
    .gc = elementGc,
    .fieldNames = kPartFieldNames,
    .fieldGetters = kPartFieldGetters,
    .methods = kPartMethods,
    .release = partRelease,
};

// The same handlers under another name, as types that share them are registered.
const ElementType kTestSidePartType = [] {
    // Copies every handler of kTestPartType, then changes only the name and the stale-name text
    // the header says the second type reports.
    ElementType type = kTestPartType;
    type.name = "test side part";
    type.staleName = "test part kind";
    return type;
}();

const ElementType kTestListType{
    .name = "test list",
    .index = elementIndex,
    .len = listLength,
    .next = listNext,
    .geti = listGeti,
};

const LuaSetupPlan& testPlan() {
    static const LuaSetupPlan plan{.elementTypes = kTestItems};
    return plan;
}

void pushTestRecord(lua_State* L, TestRecord& record) {
    // -2 means no backing table yet: the first push creates one and keeps its registry reference
    // in the record, and later pushes reuse it.
    if (record.backing == -2) {
        lua_newtable(L);
        record.backing = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    pushCachedElement(L, record.userdata, kTestRecordType, &record);
}

void LuaTest::SetUp() {
    // The error state and the shuttingDown flag are cleared before startup, since a previous
    // luaShutdown leaves the flag set.
    resetErrorState();
    scriptState().shuttingDown = false;
    scriptState().folders = FolderSettings{};
    luaStartup(plan());
    L = luaState();
}

void LuaTest::TearDown() {
    luaShutdown();
    scriptState().shuttingDown = false;
    resetErrorState();
}

lua_Integer LuaTest::referenceCount(int ref) {
    lua_getfield(L, LUA_REGISTRYINDEX, kReferenceCountsKey);
    lua_rawgeti(L, -1, ref);
    // An absent count reads as -1, as the header states; a present one as a Lua integer.
    lua_Integer value = lua_isnil(L, -1) ? -1 : lua_tointeger(L, -1);
    lua_pop(L, 2);
    return value;
}

void LuaTest::run(const char* code) {
    int ref = compileScript(L, code);
    callFunction(L, ref, 0);
    // The compiled chunk's reference is released after the call, so run leaves no reference
    // behind.
    refRelease(L, ref);
}

std::string LuaTest::attempt(const std::string& statement) {
    // The result goes into the global "attempted", which this helper reads back; a statement that
    // sets that global itself would be overwritten.
    run(("local ok, e = pcall(function() " + statement + " end) attempted = ok and 'ok' or e")
            .c_str());
    return global("attempted");
}

std::string LuaTest::global(const char* name) {
    // Uses Lua's own tostring, so nil reads as "nil" and numbers print as a script would see them.
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    lua_call(L, 1, 1);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

void LuaTest::setGlobal(const char* name) {
    lua_setglobal(L, name);
}

std::string LuaTest::withoutPosition(const char* name) {
    std::string text = global(name);
    // For "[string \"x\"]:3: bad argument", end finds the closing quote and bracket, colon finds
    // the ": " after the line number, and the text after it, "bad argument", is returned.
    size_t end = text.find("\"]:");
    size_t colon = end == std::string::npos ? end : text.find(": ", end + 3);
    if (text.rfind("[string \"", 0) != 0 || colon == std::string::npos)
        return "(no position) " + text;
    return text.substr(colon + 2);
}

} // namespace qm::test
