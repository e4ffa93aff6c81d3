/*
 * Checks the frame loop's pacing arithmetic, its periodic storage cache drop and the option
 * parsing that the automated runs use.
 */
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include "app/options.h"

namespace qm {
namespace {

// The sleep is the period minus the time already spent, and never less than zero: 1000000 spent of
// 16666666 leaves 15666666. A late frame sleeps 0 and shortens no later frame. The INT64_MAX / 2
// case checks that a huge elapsed value still gives 0.
TEST(FramePacingTest, SleepsForTheRestOfThePeriodAndNeverCatchesUp) {
    struct {
        int64_t elapsed;
        int64_t sleep;
    } const cases[] = {
        {0, 16666666}, {1000000, 15666666}, {16666665, 1},
        {16666666, 0}, {40000000, 0},       {INT64_MAX / 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameSleepNs(c.elapsed, 16666666), c.sleep) << c.elapsed;
}

// The drop falls on every frame whose number is 2047 more than a multiple of 2048. UINT32_MAX is
// such a frame, since 4294967295 = 2048 × 2097151 + 2047.
TEST(FramePacingTest, StorageCacheIsDroppedEvery2048thFrame) {
    EXPECT_FALSE(storageCacheDropDue(0));
    EXPECT_FALSE(storageCacheDropDue(2046));
    EXPECT_TRUE(storageCacheDropDue(2047));
    EXPECT_FALSE(storageCacheDropDue(2048));
    EXPECT_TRUE(storageCacheDropDue(4095));
    EXPECT_TRUE(storageCacheDropDue(UINT32_MAX));
}

TEST(OptionsTest, ParsesTheAutomationOptions) {
    const char* argv[] = {"quillmere", "--frames", "12",           "--unpaced",
                          "--input",   "in.txt",   "--screenshot", "shot.png"};
    EngineOptions options;
    std::string error;
    ASSERT_TRUE(parseOptions(8, argv, options, error)) << error;
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.frames, 12u);
    EXPECT_TRUE(options.unpaced);
    EXPECT_EQ(options.inputFile, "in.txt");
}

// A count is refused when it is missing, zero, negative, has trailing characters or does not fit
// the field: 99999999999 is past 2^32.
TEST(OptionsTest, RejectsUnknownOptionsAndBadValues) {
    struct {
        std::vector<const char*> argv;
        const char* error;
    } const cases[] = {
        {{"q", "--fast"}, "unknown option --fast"},
        {{"q", "--frames"}, "--frames needs a positive frame count"},
        {{"q", "--frames", "0"}, "--frames needs a positive frame count"},
        {{"q", "--frames", "-3"}, "--frames needs a positive frame count"},
        {{"q", "--frames", "5x"}, "--frames needs a positive frame count"},
        {{"q", "--frames", "99999999999"}, "--frames needs a positive frame count"},
        {{"q", "--input"}, "--input needs a file name"},
        {{"q", "--screenshot", ""}, "--screenshot needs a file name"},
    };
    for (const auto& c : cases) {
        EngineOptions options;
        std::string error;
        EXPECT_FALSE(parseOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error));
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
} // namespace qm
