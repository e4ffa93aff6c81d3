// Feeds arbitrary bytes to the text definition reader in its three modes, in an engine
// started as for a game (every object kind registered, a window on the dummy driver), so
// that ReadObjects runs each kind's interpreter and completion on what the reader makes of
// the bytes. A Lua state runs, as when a game loads, because script values and METADATA
// blocks become Lua functions and tables.
#include <cstdint>

#include "defs/records.h"
#include "defs/text_reader.h"
#include "fuzz_support.h"

namespace {

void readIn(const char* path, qm::ReadMode mode) {
    qm::RecordArray<qm::GroupRecord> trees;
    qm::RecordArray<qm::GameObject> objects;
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    qm::readTextDefinitions(path, "fuzz.txt", mode, &abstractType, &concreteType,
                            {.trees = &trees, .objects = &objects});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qm::fuzz::installFatalReturn();
    qm::fuzz::startEngine();
    qm::fuzz::rebuildLuaState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = qm::fuzz::writeInput(data, size, "txt");
    if (path.empty()) return 0;
    for (qm::ReadMode mode : {qm::ReadTypes, qm::ReadTrees, qm::ReadObjects}) {
        if (qm::fuzz::endsFatally([&] { readIn(path.c_str(), mode); }))
            qm::fuzz::recoverLuaState();
    }
    return 0;
}
