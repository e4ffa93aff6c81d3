// The README's guide game (docs/hello) beside the bundled content: it passes --check,
// MAIN_MENU's first button launches it, its map and menu are drawn where their files put
// them, and its Back button returns to MAIN_MENU. Expected pixels come from the colors the
// files give and from the grass picture itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kScale = 3;
constexpr int kTile = 16;

uint32_t argb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

const std::string kHelloDir = std::string(QM_CONTENT_DIR) + "/../docs/hello";

// docs/hello's files as extra files of a run, placed at games/hello.
std::vector<std::pair<std::string, std::string>> helloFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(kHelloDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back("games/hello/" + fs::relative(entry.path(), kHelloDir).string(),
                           bytes.str());
    }
    return files;
}

class HelloTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> args, const std::string& input = "") {
        auto files = helloFiles();
        if (!input.empty()) {
            files.emplace_back("input.txt", input);
            args.insert(args.end(), {"--input", "input.txt"});
        }
        run = runEngineBinary(QM_CONTENT_DIR, args, files);
    }
    EngineRun run;
};

TEST_F(HelloTest, TheGuideGamePassesTheCheckBesideTheDemo) {
    start({"--check"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nok HELLO\nok MEADOW\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(HelloTest, TheFirstButtonLaunchesItsMapAndMenuAndBackReturnsToTheMainMenu) {
    // Games load by folder name, so HELLO's button comes first and is selected at start.
    start({"--frames", "12", "--unpaced", "--screenshot", "shot.png"},
          "2 keydown ENTER\n3 keyup ENTER\n");
    ASSERT_EQ(run.status, 0) << run.err;
    {
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        // The camera shows the 16 x 14-tile map whole: sky above, grass on row 12.
        EXPECT_EQ(shot.at(5, 5), argb(150, 210, 250));
        Shot grass(kHelloDir + "/images/grass.png");
        ASSERT_NE(grass.surface, nullptr);
        int grassTop = 12 * kTile * kScale;
        for (int x : {0, 100, 383, 767})
            for (int py : {0, 7, 15}) {
                // Where the picture is transparent the sky shows through.
                uint32_t picture = grass.at(x / kScale % kTile, py);
                uint32_t alpha = picture >> 24;
                ASSERT_TRUE(alpha == 0 || alpha == 0xFF) << "a picture pixel half transparent";
                EXPECT_EQ(shot.at(x, grassTop + py * kScale),
                          alpha == 0 ? argb(150, 210, 250) : picture)
                    << x << "," << py;
            }
        // HELLO_MENU at (48, 48) takes MAIN_MENU's background where it has no mint.
        EXPECT_EQ(shot.at(48 * kScale + 3, 48 * kScale + 3), argb(28, 36, 64));
        EXPECT_EQ(shot.at(48 * kScale - 1, 48 * kScale - 1), argb(150, 210, 250));
    }
    // Back is HELLO_MENU's only button, so it is selected: ENTER goes back to MAIN_MENU.
    start({"--frames", "16", "--unpaced", "--screenshot", "shot.png"},
          "2 keydown ENTER\n3 keyup ENTER\n10 keydown ENTER\n11 keyup ENTER\n");
    ASSERT_EQ(run.status, 0) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(shot.at(5, 5), argb(28, 36, 64));
}

} // namespace
} // namespace qm::test
