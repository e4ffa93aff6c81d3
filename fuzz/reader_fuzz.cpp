// Feeds arbitrary bytes to the text definition reader in its three modes. A fatal report
// is an expected outcome for most inputs: the terminator hands control back here by
// throwing, the reader's owned buffers and recovery frames unwind, and the loading state is
// reset, so a leak, a frame left open, a crash or a sanitizer report is a real finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/error.h"
#include "defs/lua_definitions.h"
#include "defs/records.h"
#include "defs/registry.h"
#include "defs/text_reader.h"

namespace {

struct FatalEnd {};

std::string& inputPath() {
    static std::string path = "/tmp/qm-fuzz-reader-" + std::to_string(getpid()) + ".txt";
    return path;
}

void resetAfterFatal() {
    qm::ErrorState& errors = qm::errorState();
    // Frames close however they are left: one still open is a finding, not state to reset.
    if (errors.depth != 0) __builtin_trap();
    errors.unwindClass = 0;
    qm::resetDefinitionLoading();
    qm::destroyObjectRegistry();
}

void readIn(qm::ReadMode mode) {
    qm::RecordArray<qm::GroupRecord> trees;
    qm::RecordArray<qm::GameObject> objects;
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    try {
        qm::readTextDefinitions(inputPath().c_str(), "fuzz.txt", mode, &abstractType, &concreteType,
                                {.trees = &trees, .objects = &objects});
    } catch (const FatalEnd&) {
        resetAfterFatal();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qm::setTerminator([](int) { throw FatalEnd{}; });
    // Fatal reports are the normal outcome here; keep them off the fuzzer's console. The
    // fuzzer and the sanitizers write to the descriptor, not through this stream.
    stderr = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (qm::ReadMode mode : {qm::ReadTypes, qm::ReadTrees, qm::ReadObjects})
        readIn(mode);
    return 0;
}
