#include <gtest/gtest.h>

#include <cstdlib>

#include "app/object_kinds.h"
#include "core/drawing_pools.h"
#include "gfx/canvas.h"
#include "support/fatal.h"
#include "world/world_setup.h"

int main(int argc, char** argv) {
    // Every test runs headless, whatever the calling shell has set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The object kinds and the game world's hooks, as the engine registers them at start-up.
    qm::registerObjectKinds();
    qm::registerWorld();
    ::testing::InitGoogleTest(&argc, argv);
    qm::test::installFrameDepthCheck();
    // As at start-up: tiles, actors and canvases take their records from these pools.
    qm::drawingPoolsCreate(qm::drawingPoolSlotSizes());
    int status = RUN_ALL_TESTS();
    qm::drawingPoolsDestroy();
    return status;
}
