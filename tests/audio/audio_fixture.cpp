#include "audio/audio_fixture.h"

#include <fstream>

#include "audio/audio.h"

namespace qm::test {

void AudioTest::SetUp() {
    ObjectsTest::SetUp();
    audioStartup();
}

void AudioTest::TearDown() {
    ObjectsTest::TearDown();
    audioShutdown();
}

std::string AudioTest::soundFile(const char* name, const std::string& bytes) {
    std::ofstream(folderPath_ + "/" + name, std::ios::binary) << bytes;
    return name;
}

} // namespace qm::test
