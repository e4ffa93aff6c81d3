#include "audio/audio_fixture.h"

#include <fstream>

#include "audio/audio.h"
#include "defs/defs_fixture.h"

namespace qm::test {

void AudioTest::SetUp() {
    ObjectsTest::SetUp();
    audioStartup();
}

// The objects go first (a sound stops its voices before its samples are freed), then the
// mixer, then the graphics and Lua state below.
void AudioTest::TearDown() {
    objects_.reset();
    resetDefinitions();
    audioShutdown();
    ObjectsTest::TearDown();
}

std::string AudioTest::soundFile(const char* name, const std::string& bytes) {
    std::ofstream(folderPath_ + "/" + name, std::ios::binary) << bytes;
    return name;
}

} // namespace qm::test
