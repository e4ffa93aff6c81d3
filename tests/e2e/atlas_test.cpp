// Packing pictures into atlas pages changes no pixel: whole frames of the bundled content
// and of the stress scene are byte for byte those drawn with a texture per picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The screenshot of the last of frames, packed or not.
std::string shot(const std::string& fixture, int frames, bool packed) {
    std::vector<std::string> args{"--frames", std::to_string(frames), "--unpaced", "--screenshot",
                                  "shot.png"};
    if (!packed) args.push_back("--no-atlas");
    EngineRun run = runEngineBinary(fixture, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return fileBytes(run.dir + "/shot.png");
}

TEST(AtlasTest, PackedFramesAreTheFramesOfATexturePerPicture) {
    struct {
        const char* fixture;
        int frames;
    } const cases[] = {
        {QM_CONTENT_DIR, 20},     // the main menu: glyphs of the pixel font, borders
        {QM_STRESS_SCENE_DIR, 3}, // tiles of three layers, 2,000 animated sprites
    };
    for (const auto& c : cases) {
        std::string packed = shot(c.fixture, c.frames, true);
        ASSERT_GT(packed.size(), 1000u) << c.fixture;
        EXPECT_TRUE(packed == shot(c.fixture, c.frames, false)) << c.fixture;
    }
}

} // namespace
} // namespace qm::test
