// --watch: an edit of the running game's files launches it again, a broken file leaves the
// engine on the error screen, and the fix brings the game back. The engine runs paced while
// an editor thread makes the edits; each edit waits for what the engine printed before it,
// and the run ends by a termination signal once the last expected line is out, which SDL
// turns into closing the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The engine running in dir: the process whose working folder it is.
pid_t enginePid(const std::string& dir) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
        if (!error && cwd == fs::path(dir)) return static_cast<pid_t>(std::stoi(name));
    }
    return 0;
}

// Edits a run's files in the order of its steps, each once the engine's output file
// (stdout.txt or stderr.txt) holds the step's text; gives up after a minute.
class Editor {
  public:
    struct Step {
        std::string file;    // the output file to read
        std::string waitFor; // what it must contain
        std::function<void(const std::string& dir)> edit;
    };
    explicit Editor(std::vector<Step> steps) : steps_(std::move(steps)) {}
    ~Editor() {
        if (thread_.joinable()) thread_.join();
    }
    void start(const std::string& dir) {
        thread_ = std::thread([this, dir] { run(dir); });
    }
    void finish() { thread_.join(); }
    bool done = false; // every step was made

  private:
    void run(const std::string& dir) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (const Step& step : steps_) {
            while (readText(dir + "/" + step.file).find(step.waitFor) == std::string::npos) {
                if (std::chrono::steady_clock::now() > deadline) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            step.edit(dir);
        }
        done = true;
    }
    std::vector<Step> steps_;
    std::thread thread_;
};

// Saved as editors save: a temporary file renamed over the old one.
void save(const std::string& dir, const std::string& name, const std::string& text) {
    std::string temporary = dir + "/" + name + ".swp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, dir + "/" + name);
}

void endRun(const std::string& dir) {
    // Never pid 0: that would signal the whole process group, this test among it.
    if (pid_t pid = enginePid(dir)) kill(pid, SIGTERM);
}

// Each launch counts itself in the game's saves (a key with a watched extension: a save
// must not look like an edit) and prints when its 30th frame is updated: half a second or
// more after INIT, past the time an edit takes to settle, so a save taken for an edit would
// have launched the game again by then.
std::string gameEntry(const std::string& active = "") {
    return "GAME OBJECT\n[G]\n    FILES: tiles.txt\n    FILES: maps.txt\n"
           "    INIT_SCRIPT: launch = tonumber(Storage['runs.txt'] or '0') + 1 "
           "Storage['runs.txt'] = tostring(launch) print('launch ' .. launch) "
           "local cam = ActiveGame.screens[1] cam.Move(cam, 'M', 100, 60)\n"
           "    ACTIVE_SCRIPT: " +
           active +
           "n = (n or 0) + 1 if n == 30 then print('shown ' .. launch) end\n"
           "    EXIT_SCRIPT: print('exit ' .. launch)\n";
}

std::string mapWith(const std::string& tile) {
    return "MAP OBJECT\n[M]\n    DIMENSIONS: (40x30)\n    BACKGROUND_COLOR: BLACK\n"
           "    CANVAS:\n        TILES:\n            T " +
           tile + ": (2,6,0)\n            GT OWN: (3,6,0)\n";
}

std::string fixturePicture(const char* name) {
    return readText(std::string(QM_FIXTURES_DIR "/world/common/images/") + name);
}

Files gameFiles() {
    return {{"common/menus.txt", "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n"
                                 "[PAUSE_MENU]\n    IS_FULLSCREEN\n"},
            {"games/g/main.txt", gameEntry()},
            {"games/g/maps.txt", mapWith("RED")},
            {"games/g/tiles.txt", "TILESET OBJECT\n[GT]\n    OWN: own.png\n"},
            {"games/g/own.png", fixturePicture("red.png")}};
}

EngineRun runWatched(Editor& editor, Files files = gameFiles()) {
    EngineRun run = runEngineBinary(
        "world", {"--game", "G", "--watch", "--frames", "3000", "--screenshot", "shot.png"}, files,
        [&](const std::string& dir) { editor.start(dir); });
    editor.finish();
    return run;
}

// The default camera puts its position at the point (8 TILES, 7 TILES) of the screen and
// draws at scale 3; INIT moves it to (100, 60), so the tile at cell (2, 6) has its top left
// corner here (below the lines of a report drawn from the window's top).
constexpr int kScale = 3;
constexpr int kTileLeft = 2 * 16 * kScale - (100 * kScale - 8 * 16 * kScale);
constexpr int kTileTop = 6 * 16 * kScale - (60 * kScale - 7 * 16 * kScale);
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

constexpr uint32_t kRed = 0xFFFF0000;

// The tile at cell (column, 6) has the colour all over.
void expectTile(const std::string& dir, uint32_t color, int column = 2) {
    Shot shot(dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    int left = kTileLeft + (column - 2) * 16 * kScale;
    EXPECT_EQ(shot.at(left, kTileTop), color) << column;
    EXPECT_EQ(shot.at(left + 16 * kScale - 1, kTileTop + 16 * kScale - 1), color) << column;
}

TEST(WatchRunTest, AnEditedMapOrPictureLaunchesTheGameAgainWithItsNewTiles) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> edit;
        uint32_t mapTile, ownTile; // the colours of cells (2, 6) and (3, 6) afterwards
    };
    const Case cases[] = {
        {"the map", [](const std::string& dir) { save(dir, "games/g/maps.txt", mapWith("BLUE")); },
         kBlue, kRed},
        {"the game's picture",
         [](const std::string& dir) { save(dir, "games/g/own.png", fixturePicture("blue.png")); },
         kRed, kBlue},
    };
    for (const Case& c : cases) {
        Editor editor({{"stdout.txt", "shown 1\n", c.edit}, {"stdout.txt", "shown 2\n", endRun}});
        EngineRun run = runWatched(editor);
        EXPECT_TRUE(editor.done) << c.what;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "launch 1\nshown 1\nexit 1\nlaunch 2\nshown 2\nexit 2\n") << c.what;
        EXPECT_EQ(run.err, "");
        expectTile(run.dir, c.mapTile, 2);
        expectTile(run.dir, c.ownTile, 3);
    }
}

TEST(WatchRunTest, AnEditOfCommonsClosesEveryStageAndStartsAgainWithMainMenu) {
    auto menus = [](const std::string& says) {
        return "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n    INIT_SCRIPT: print('" + says +
               "')\n    EXIT_SCRIPT: print('menu closed')\n[PAUSE_MENU]\n    IS_FULLSCREEN\n";
    };
    Files files = gameFiles();
    files.front().second = menus("menu");
    Editor editor(
        {{"stdout.txt", "shown 1\n",
          [&](const std::string& dir) { save(dir, "common/menus.txt", menus("edited")); }},
         {"stdout.txt", "edited\n", endRun}});
    EngineRun run = runWatched(editor, files);
    EXPECT_TRUE(editor.done);
    EXPECT_EQ(run.status, 0) << run.err;
    // The game is not launched again: the new start has MAIN_MENU alone.
    EXPECT_EQ(run.out, "menu\nlaunch 1\nshown 1\nexit 1\nmenu closed\nedited\nmenu closed\n");
    EXPECT_EQ(run.err, "");
}

// A size that is no size: a definition error when the game's files are read again.
const std::string kBrokenMap = "MAP OBJECT\n[M]\n    DIMENSIONS: (40x)\n";
constexpr const char* kBrokenReport = "maps.txt,3: M: String \"(40x)\" failed";

TEST(WatchRunTest, ABrokenFileLeavesTheReportOverTheDimmedGame) {
    Editor editor({{"stdout.txt", "shown 1\n",
                    [](const std::string& dir) { save(dir, "games/g/maps.txt", kBrokenMap); }},
                   {"stderr.txt", "ERROR ", endRun}});
    EngineRun run = runWatched(editor);
    EXPECT_TRUE(editor.done);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "launch 1\nshown 1\nexit 1\n");
    EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(kBrokenReport), std::string::npos) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    // The red tile of the last frame under black at alpha 176: 255 * (255 - 176) / 255.
    uint32_t dimmed = shot.at(kTileLeft + 20, kTileTop + 20);
    EXPECT_NEAR(static_cast<int>((dimmed >> 16) & 0xFF), 79, 1);
    EXPECT_EQ(dimmed & 0xFF00FFFF, 0xFF000000u);
    // The fixture's COMMONS has no font pictures: the report's first letter is a filled
    // cell, 12 x 20 pixels at (8, 8).
    EXPECT_EQ(shot.at(8, 8), kWhite);
    EXPECT_EQ(shot.at(8 + 11, 8 + 19), kWhite);
}

TEST(WatchRunTest, AFixBringsTheGameBackFromTheErrorScreen) {
    struct Case {
        const char* what;
        const char* file;   // the file broken and then fixed
        std::string broken; // its text in between
        std::string fixed;  // and after
        const char* report; // a part of the report
        std::string out;    // the whole standard output
    };
    const Case cases[] = {
        {"a definition error in a map file", "games/g/maps.txt", kBrokenMap, mapWith("BLUE"),
         kBrokenReport, "launch 1\nshown 1\nexit 1\nlaunch 2\nshown 2\nexit 2\n"},
        // The entry file starts the engine afresh; its game is launched again.
        {"a run-time error in a trigger", "games/g/main.txt",
         gameEntry("error('broken on purpose') "), gameEntry(), "broken on purpose",
         "launch 1\nshown 1\nexit 1\nlaunch 2\nlaunch 3\nshown 3\nexit 3\n"},
    };
    for (const Case& c : cases) {
        std::string file = c.file, broken = c.broken, fixed = c.fixed;
        Editor editor(
            {{"stdout.txt", "shown 1\n", [&](const std::string& dir) { save(dir, file, broken); }},
             {"stderr.txt", c.report, [&](const std::string& dir) { save(dir, file, fixed); }},
             {"stdout.txt", c.out.substr(0, c.out.rfind("exit")), endRun}});
        EngineRun run = runWatched(editor);
        EXPECT_TRUE(editor.done) << c.what;
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.report), std::string::npos) << run.err;
        if (c.file == std::string("games/g/maps.txt")) expectTile(run.dir, kBlue);
    }
}

} // namespace
} // namespace qm::test
