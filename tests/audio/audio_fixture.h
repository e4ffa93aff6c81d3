#pragma once
// Audio tests: the object-definition harness with the mixer open on SDL's dummy driver, and
// sound files written into the folder definitions are loaded from.
#include <string>

#include "defs/objects_fixture.h"

namespace qm::test {

class AudioTest : public ObjectsTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes as a file of that name in the loading folder; returns the name.
    std::string soundFile(const char* name, const std::string& bytes);
};

} // namespace qm::test
