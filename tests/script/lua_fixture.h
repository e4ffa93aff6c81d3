#pragma once
// A fresh Lua state per test, started with a set-up plan of test element types, and small
// helpers that run script text through the engine's own compile and call functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/element.h"
#include "script/lua_state.h"

namespace qm::test {

// Records of the test element types.
struct TestRecord {
    int size = 0;      // written by the "size" setter
    int backing = -2;  // registry reference of the backing table
    int userdata = -2; // the cached element
};
struct TestPart {
    int value = 0;    // the "value" field
    int released = 0; // release work done by __gc
    int handle = -2;  // the cached handle
};
using TestList = std::vector<std::string>;

// "test record": a primary element with a backing table, a read-only "id", a "size" with a
// setter and a "computed" entry refreshed on every read.
extern const ElementType kTestRecordType;
// "test part" and "test side part": handles sharing one set of handlers (fields "value"
// and "twice", the method Add, __gc release); the second reports "Stale test part kind".
extern const ElementType kTestPartType;
extern const ElementType kTestSidePartType;
// "test list": its own "next" (keys "item1", ...), "geti" (1, 2, ...) and __len.
extern const ElementType kTestListType;

// The plan of the fixtures: the engine's globals and the test types.
const LuaSetupPlan& testPlan();

// Pushes a new backing-table record element (the record keeps its references).
void pushTestRecord(lua_State* L, TestRecord& record);

class LuaTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    virtual const LuaSetupPlan& plan() { return testPlan(); }

    // Compiles code with compileScript and runs it with callFunction.
    void run(const char* code);
    // Runs a statement under pcall: "ok", or the error message it raised.
    std::string attempt(const std::string& statement);
    // tostring of a global ("nil" when unset).
    std::string global(const char* name);
    // Sets a global to the value on top of the stack (popped).
    void setGlobal(const char* name);
    // The global's text without the "[string ...]:line: " position that Lua puts in front
    // of an error raised under a script line ("(no position) " when there is none).
    std::string withoutPosition(const char* name);
    // The count of a counted reference in "0040", or -1 when it has none.
    lua_Integer referenceCount(int ref);

    lua_State* L = nullptr;
};

} // namespace qm::test
