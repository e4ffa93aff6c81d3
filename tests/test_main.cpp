#include <gtest/gtest.h>

#include <cstdlib>

#include "app/object_kinds.h"
#include "support/fatal.h"

int main(int argc, char** argv) {
    // Every test runs headless, whatever the calling shell has set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The object kinds, as the engine registers them at start-up.
    qm::registerObjectKinds();
    ::testing::InitGoogleTest(&argc, argv);
    qm::test::installFrameDepthCheck();
    return RUN_ALL_TESTS();
}
