// Feeds arbitrary bytes to the text definition reader in its three modes, in an engine
// started as for a game (every object kind registered, a window on the dummy driver), so
// that ReadObjects runs each kind's interpreter and completion on what the reader makes of
// the bytes. A Lua state runs, as when a game loads, because script values and METADATA
// blocks become Lua functions and tables.
//
// The bytes are read from memory (the reader takes any stdio stream), so an execution costs
// no file writes and the fuzzer's speed is the reader's.
//
// The same bytes are also read as a map of the Tiled editor (JSON) into a fresh MAP
// canvas, as a MAP's TILED line reads its file.
#include <cstdint>
#include <cstdio>

#include <string>

#include "defs/records.h"
#include "defs/text_reader.h"
#include "fuzz_support.h"
#include "gfx/canvas.h"
#include "world/tiled_map.h"

namespace {

void readIn(const uint8_t* data, size_t size, qm::ReadMode mode) {
    // fmemopen refuses an empty buffer; an empty file reads as no groups, as from disk.
    static const uint8_t kNothing = 0;
    std::FILE* file = size ? fmemopen(const_cast<uint8_t*>(data), size, "r")
                           : fmemopen(const_cast<uint8_t*>(&kNothing), 1, "r");
    if (!file) return;
    if (!size) std::fgetc(file);
    qm::RecordArray<qm::GroupRecord> trees;
    qm::RecordArray<qm::GameObject> objects;
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    qm::readTextDefinitionStream(file, "fuzz.txt", mode, &abstractType, &concreteType,
                                 {.trees = &trees, .objects = &objects});
}

void readTiledIn(const uint8_t* data, size_t size) {
    qm::Canvas* canvas = qm::canvasCreate(qm::CANVAS_MAP);
    struct Release {
        qm::Canvas* canvas;
        ~Release() { qm::canvasDestroy(canvas); }
    } release{canvas};
    qm::TiledMap map;
    qm::tiledMapReadText("fuzz.tmj", std::string(reinterpret_cast<const char*>(data), size), "FUZZ",
                         *canvas, map);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qm::fuzz::installFatalReturn();
    qm::fuzz::startEngine();
    qm::fuzz::rebuildLuaState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (qm::ReadMode mode : {qm::ReadTypes, qm::ReadTrees, qm::ReadObjects}) {
        if (qm::fuzz::endsFatally([&] { readIn(data, size, mode); })) qm::fuzz::recoverLuaState();
    }
    if (qm::fuzz::endsFatally([&] { readTiledIn(data, size); })) qm::fuzz::recoverLuaState();
    return 0;
}
