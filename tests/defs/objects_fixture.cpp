/*
 * Implements the ObjectsTest fixture. SetUp resets definitions, starts the engine's Lua state,
 * keeps that state in L and points the script loading folder at the fixture's folder; TearDown
 * frees the read objects before resetting definitions and stopping Lua. read writes text to a
 * temporary file and reads it in object mode, turning a fatal report into its message. object and
 * registerRead work on the records of the last read, while run, global and error execute Lua code
 * on L.
 */
#include "defs/objects_fixture.h"

#include <lua.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/app_state.h"
#include "app/lua_setup_plan.h"
#include "core/error.h"
#include "core/memory.h"
#include "defs/defs_fixture.h"
#include "defs/registry.h"
#include "defs/text_reader.h"
#include "script/lua_state.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

constexpr SourceTag kSourceTag = "045F293A09838C2";

} // namespace

void ObjectsTest::SetUp() {
    GraphicsTest::SetUp();
    resetDefinitions();
    // Cleared before Lua starts, and TearDown clears it again after luaShutdown, so no test begins
    // in a shutting-down state.
    scriptState().shuttingDown = false;
    luaStartup(engineSetupPlan());
    L = luaState();
    scriptState().folders.loading = folderName_;
}

void ObjectsTest::TearDown() {
    // The records of the last read are released before the definitions they may refer to are
    // reset.
    objects_.reset();
    resetDefinitions();
    luaShutdown();
    scriptState().shuttingDown = false;
    GraphicsTest::TearDown();
}

std::optional<std::string> ObjectsTest::read(const std::string& text, const char* name) {
    // Dropping the previous read first means a failing read leaves no records from an earlier one.
    objects_.reset();
    TempDir dir;
    std::string path = dir.write("t.txt", text);
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    std::optional<std::string> report = captureFatal([&] {
        readTextDefinitions(path.c_str(), name, ReadObjects, &abstractType, &concreteType,
                            {.objects = &objects_});
    });
    // No report means readTextDefinitions returned normally.
    if (!report) return std::nullopt;
    return reportMessage(*report);
}

std::string ObjectsTest::fixture(const char* name) {
    std::ifstream file(std::string(QM_FIXTURES_DIR) + "/objects/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A linear search by name over the last read. When the name is absent, the test is marked failed
// but objects_[0] is still returned, so the caller gets a reference.
GameObject& ObjectsTest::object(const char* name) {
    for (uint64_t i = 0; i < objects_.count(); ++i) {
        if (std::strcmp(objects_[i].name, name) == 0) return objects_[i];
    }
    ADD_FAILURE() << "no object " << name;
    return objects_[0];
}

void ObjectsTest::registerRead(bool game) {
    // Each record is registered alone, with capacity 0, into the list for its own concrete type.
    for (uint64_t i = 0; i < objects_.count(); ++i) {
        GameObject& object = objects_[i];
        ObjectList& list =
            game ? gameObjects(object.concreteType) : globalObjects(object.concreteType);
        registerObjects(list, &object, 1, 0);
    }
    // The registry owns the records now: only the block is freed.
    if (GameObject* block = objects_.release()) TRACKED_FREE(block);
}

std::string ObjectsTest::png(const char* name, int w, int h, uint32_t argb) {
    // Parent folders are created first, so a name such as "img/a.png" makes img before the file is
    // written.
    std::filesystem::create_directories(
        std::filesystem::path(folderPath_ + "/" + name).parent_path());
    // The image holds w * h pixels of one argb color; a 3x4 image gives 12 entries.
    return writePng(name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w * h), argb));
}

void ObjectsTest::run(const std::string& code) {
    // On error Lua leaves the message on the stack. It is reported and then popped to keep the
    // stack balanced.
    if (luaL_dostring(L, code.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
}

std::string ObjectsTest::global(const char* name) {
    std::string code = std::string("return tostring(") + name + ")";
    // On failure the error message is on top, so it is what gets returned as the text and popped.
    if (luaL_dostring(L, code.c_str()) != 0) ADD_FAILURE() << lua_tostring(L, -1);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

std::string ObjectsTest::error(const char* name) {
    std::string text = global(name);
    // A luaL_dostring message reads like [string "..."]:1: boom. The code finds the closing "]:",
    // then the ": " after the line number, and keeps "boom". Without the marker, the text is
    // returned whole.
    std::size_t end = text.find("\"]:");
    std::size_t colon = end == std::string::npos ? end : text.find(": ", end + 3);
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

} // namespace qm::test
