// The benchmark's options on the built engine: --frame-times writes one time per frame,
// --trace what each frame of the running game shows. The "actors" fixture's game G shows
// map M with world pixel (0, 0) at the window's top-left corner, at scale 3.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

constexpr const char* kHero = "ACTOR OBJECT\n[HERO]\n"
                              "    SPRITES:\n        RED: images/red.png\n"
                              "        BLUE: images/blue.png\n"
                              "    ANIMATION_SEQUENCES:\n        WALK:\n"
                              "            RED: 2\n            BLUE: 2\n"
                              "    ACTIONS:\n        STROLL:\n            TYPE: IDLE\n"
                              "            ANIMATION:\n                WALK: REPEAT\n"
                              "            MOTION:\n"
                              "                DURING: CONST HORIZONTAL VELOCITY 90\n"
                              "                DURING: CONST VERTICAL VELOCITY -30\n";

constexpr const char* kHeroAt10x20 =
    "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (10,20)\n    IN_MAP: M\n";

class BenchOptionsTest : public ::testing::Test {
  protected:
    EngineRun run;
};

TEST_F(BenchOptionsTest, FrameTimesAndTraceFollowTheFrames) {
    run = runEngineBinary(
        "actors",
        {"--frames", "4", "--unpaced", "--frame-times", "times.txt", "--trace", "trace.txt"},
        {{"games/g/actors.txt", kHero}, {"games/g/heroes.txt", kHeroAt10x20}});
    ASSERT_EQ(run.status, 0) << run.err;

    // One line per frame: wall-clock and processor nanoseconds.
    std::vector<std::string> times = linesOf(run.dir + "/times.txt");
    ASSERT_EQ(times.size(), 4u);
    for (const std::string& line : times) {
        std::istringstream fields(line);
        long long wall = -1, cpu = -1;
        std::string rest;
        fields >> wall >> cpu >> rest;
        EXPECT_GT(wall, 0) << line;
        EXPECT_GE(cpu, 0) << line;
        EXPECT_TRUE(rest.empty()) << line;
    }

    // The game launches at the end of frame 1 and is drawn from frame 2 on, after one
    // update per frame: 90 and -30 sixtieths per update from (600, 1200), RED for two
    // updates, then BLUE. The camera stands at (128, 112) with its point at (8, 7) tiles,
    // so its view offset is 128 x 3 - 384 = 0 and 112 x 3 - 336 = 0.
    std::vector<std::string> trace = linesOf(run.dir + "/trace.txt");
    std::vector<std::string> expected;
    struct Step {
        int x, y;
        const char* image;
    } const steps[] = {{11, 19, "red"}, {13, 19, "red"}, {14, 18, "blue"}};
    for (int frame = 2; frame <= 4; ++frame) {
        const Step& step = steps[frame - 2];
        expected.push_back("frame " + std::to_string(frame));
        expected.push_back("window 768 672 3");
        if (frame == 2) expected.push_back("map M 1 0 0 0 255");
        expected.push_back("screen 0 0 0 768 672 0 0 0 M");
        int texture = step.image == std::string("red") ? 0 : 1;
        if (frame == 4) expected.push_back("texture 1 16 16 *blue.png");
        if (frame == 2) expected.push_back("texture 0 16 16 *red.png");
        expected.push_back("actor M " + std::to_string(texture) + " " + std::to_string(step.x) +
                           " " + std::to_string(step.y));
    }
    ASSERT_EQ(trace.size(), expected.size());
    for (size_t i = 0; i < trace.size(); ++i) {
        const std::string& want = expected[i];
        std::size_t star = want.find('*');
        if (star == std::string::npos) {
            EXPECT_EQ(trace[i], want) << i;
            continue;
        }
        // Texture lines end with the resolved image path: the game's folder and the name.
        EXPECT_EQ(trace[i].substr(0, star), want.substr(0, star)) << i;
        std::string suffix = "games/g/images/" + want.substr(star + 1);
        EXPECT_TRUE(trace[i].ends_with(suffix)) << trace[i];
    }
}

} // namespace
} // namespace qm::test
