#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

class EngineBinaryTest : public ::testing::Test {
  protected:
    EngineRun run;
};

TEST_F(EngineBinaryTest, RunsTheRequestedFramesAndExitsCleanly) {
    run = runEngineBinary("minimal", {"--frames", "3", "--unpaced"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(EngineBinaryTest, BundledContentStartsAndCloses) {
    run = runEngineBinary("../../content", {"--frames", "10", "--unpaced"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// Games load in the bytewise order of their folder names, whatever order the file system
// lists them in, so the first of two games with the same name is always the same one.
TEST_F(EngineBinaryTest, GameFoldersLoadInBytewiseOrder) {
    std::vector<std::pair<std::string, std::string>> files;
    // Created neither in sorted nor in reverse sorted order.
    for (const char* folder : {"b", "\xC3\xA9", "C", ".dot", "aa", "a", "_u"}) {
        files.emplace_back(std::string("games/") + folder + "/main.txt",
                           std::string("GAME OBJECT\n[SAME]\n    METADATA:\n        FOLDER: ") +
                               folder + "\n");
    }
    files.emplace_back("common/menus.txt",
                       "MENU OBJECT\n"
                       "[MAIN_MENU]\n"
                       "    INIT_SCRIPT: for _, g in ipairs(SearchObjects(nil, 'GAME OBJECT')) do "
                       "print(g.name, g.metadata and g.metadata.FOLDER) end "
                       "print('found', SearchObjects('SAME', 'GAME OBJECT').metadata.FOLDER)\n");
    run = runEngineBinary("stages", {"--frames", "1", "--unpaced"}, files);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "COMMONS\tnil\n"
                       "SAME\t.dot\n"
                       "SAME\tC\n"
                       "SAME\t_u\n"
                       "SAME\ta\n"
                       "SAME\taa\n"
                       "SAME\tb\n"
                       "SAME\t\xC3\xA9\n"
                       "found\t.dot\n");
}

TEST_F(EngineBinaryTest, InjectedQuitEndsTheEngine) {
    // Without --frames only the injected quit can end this run.
    run = runEngineBinary("minimal", {"--unpaced", "--input", "in.txt"},
                          {{"in.txt", "# close the window on frame 5\n5 quit\n"}});
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(EngineBinaryTest, MalformedInputFileIsAFatalReportNamingFileAndLine) {
    run = runEngineBinary("minimal", {"--frames", "3", "--input", "in.txt"},
                          {{"in.txt", "1 keydown A\n2 keydown F13\n"}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nin.txt,2: Unknown key \"F13\"\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
}

// Text bytes that are not UTF-8, more than one event's worth, are refused like any other
// malformed line.
TEST_F(EngineBinaryTest, InputTextThatIsNotUtf8IsAFatalReportNamingFileAndLine) {
    run = runEngineBinary("minimal", {"--frames", "3", "--unpaced", "--input", "in.txt"},
                          {{"in.txt", "# typed\n2 text " + std::string(33, '\x80') + "\n"}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nin.txt,2: Invalid UTF-8 in text at byte 1\n"), std::string::npos)
        << run.err;
}

// Anything but a regular file (a folder opens as an empty stream) is refused as a missing
// file is.
TEST_F(EngineBinaryTest, InputFileThatIsMissingOrNoRegularFileIsAFatalReport) {
    for (const char* path : {"absent.txt", "games", "/dev/null"}) {
        run = runEngineBinary("minimal", {"--frames", "3", "--unpaced", "--input", path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_NE(run.err.find(std::string("\nFailed to open input file ") + path + "\n"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(EngineBinaryTest, UnknownOptionPrintsUsageAndExitsWithTwo) {
    run = runEngineBinary("minimal", {"--fullscreen"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quillmere: unknown option --fullscreen\n"
                       "usage: quillmere [--frames N] [--unpaced] [--input FILE] "
                       "[--screenshot FILE] [--memory-log FILE]\n"
                       "                [--frame-times FILE] [--trace FILE] [--audio-log FILE]\n"
                       "                [--no-atlas] [--watch] [--game NAME | DIR]\n"
                       "       quillmere --check [GAME | DIR]\n"
                       "       quillmere --saves\n"
                       "       quillmere --help | --version\n");
}

TEST_F(EngineBinaryTest, ScreenshotIsTheLastPresentedFrame) {
    // The main menu asks for 4 x 3 tiles of 16 pixels at scale 2 before the first frame;
    // nothing draws over the cleared frame yet, so the shot is 128 x 96, all opaque black.
    run = runEngineBinary("stages", {"--frames", "2", "--unpaced", "--screenshot", "shot.png"},
                          {{"common/menus.txt", "MENU OBJECT\n[MAIN_MENU]\n"
                                                "    INIT_SCRIPT: Window.width = 4 "
                                                "Window.height = 3 Window.scale = 2\n"}});
    ASSERT_EQ(run.status, 0) << run.err;
    SDL_Surface* shot = IMG_Load((run.dir + "/shot.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 4 * 16 * 2);
    EXPECT_EQ(shot->h, 3 * 16 * 2);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(argb, nullptr);
    int other = 0;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            other += row[x] != 0xFF000000u;
    }
    EXPECT_EQ(other, 0);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
}

} // namespace
} // namespace qm::test
