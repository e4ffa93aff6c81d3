#pragma once
// Object definition tests: definitions read in object mode with graphics and the engine's
// own Lua state running, images written as PNGs into a folder beside the test binary (the
// folder being loaded, so that definitions name their images plainly), and scripts run
// against the objects.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "defs/object_types.h"
#include "defs/records.h"
#include "gfx/gfx_fixture.h"

struct lua_State;

namespace qm::test {

class ObjectsTest : public GraphicsTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Reads text as the file "t.txt" (messages name it so) in object mode into objects_,
    // replacing the previous read. Returns the fatal report without its location line, or
    // nullopt when the whole file was read.
    std::optional<std::string> read(const std::string& text, const char* name = "t.txt");
    // The text of a file of tests/fixtures/objects.
    static std::string fixture(const char* name);
    // The object of the last read with that name (fails the test when there is none).
    GameObject& object(const char* name);
    template <class T> T& definition(const char* name) {
        return *static_cast<T*>(object(name).definition);
    }
    // Moves the objects of the last read into the global set (game: the game set).
    void registerRead(bool game = false);

    // A w x h PNG of one color in the loading folder; returns its name there.
    std::string png(const char* name, int w, int h, uint32_t argb = kRed);

    // Runs a chunk; a Lua error fails the test.
    void run(const std::string& code);
    // tostring of a global.
    std::string global(const char* name);
    // A global holding an error message, without the chunk position Lua puts in front.
    std::string error(const char* name);

    RecordArray<GameObject> objects_;
    lua_State* L = nullptr;
};

} // namespace qm::test
