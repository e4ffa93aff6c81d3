// Sound and music in the running engine: the audio log of scripted and defined sounds,
// the names definitions give checked at launch, the mixed output under SDL's disk driver,
// and the silent run when no audio driver opens.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "support/audio_files.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The actors fixture launches G from MAIN_MENU's INIT, so G starts at the end of frame 1
// and its first update (ACTIVE) is frame 2. G reads LONG (a 5-second tone at VOLUME 50)
// and the music TUNE; no voice ends by itself in the few frames a test runs.
// HERO stands, playing the sound named when its idle action starts.
std::string hero(const std::string& sound) {
    return "[HERO]\n    SPRITES:\n        RED: images/red.png\n"
           "    ANIMATION_SEQUENCES:\n        STAND:\n            RED: 1\n"
           "    ACTIONS:\n        STAND:\n            TYPE: IDLE\n"
           "            ANIMATION:\n                STAND: REPEAT\n"
           "            SOUND: " +
           sound + "\n";
}

Files gameWithSounds(const std::string& gameLines, const std::string& actors = "") {
    return {
        {"games/g/main.txt", "GAME OBJECT\n[G]\n    FILES: maps.txt\n    FILES: sounds.txt\n"
                             "    FILES: music.txt\n    FILES: actors.txt\n"
                             "    FILES: heroes.txt\n" +
                                 gameLines},
        {"games/g/sounds.txt", "SOUND OBJECT\n[LONG]\n    PATH: long.wav\n    VOLUME: 50\n"},
        {"games/g/music.txt", "MUSIC OBJECT\n[TUNE]\n    PATH: tune.ogg\n"},
        {"games/g/long.wav", wavBytes(toneSamples(5.0))},
        {"games/g/tune.ogg", oggBytes(toneSamples(1.0, 330.0))},
        {"games/g/actors.txt", "ACTOR OBJECT\n" + actors},
        {"games/g/heroes.txt", actors.empty() ? "ACTOR INSTANCE\n"
                                              : "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n"
                                                "    POSITION: (0,0)\n    IN_MAP: M\n"},
    };
}

class AudioRunTest : public ::testing::Test {
  protected:
    void start(Files files, std::vector<std::string> args,
               const std::vector<std::string>& environment = {}) {
        args.insert(args.end(), {"--unpaced", "--audio-log", "audio.log"});
        run = runEngineBinary("actors", args, files, {}, environment);
    }
    std::string log() const { return readFile(run.dir + "/audio.log"); }
    EngineRun run;
};

// Frames: 1 the launch (music, then INIT's sound), 3 a stop and a harmless second stop,
// 4 thirty-three sounds on the thirty-two voices, 5 the close (music fades, voices stop).
TEST_F(AudioRunTest, TheLogShowsWhatPlayedWhenAndTheOldestVoiceTaken) {
    start(gameWithSounds("    MUSIC: TUNE\n"
                         "    INIT_SCRIPT: v = PlaySound('LONG', 40, -100)\n"
                         "    ACTIVE_SCRIPT: n = (n or 0) + 1 "
                         "if n == 2 then v.Stop(v) v.Stop(v) end "
                         "if n == 3 then for i = 1, 33 do PlaySound('LONG') end end "
                         "if n == 4 then CloseSelf() end\n"),
          {"--frames", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string expected = "1 music TUNE\n1 play LONG voice 1 volume 40\n3 stop 1\n";
    // Voice 1's place is free again: voices 2 to 33 take the 32 places, 34 the oldest's.
    for (int voice = 2; voice <= 33; ++voice)
        expected += "4 play LONG voice " + std::to_string(voice) + " volume 100\n";
    expected += "4 stop 2\n4 play LONG voice 34 volume 100\n";
    // At the close the music fades; LONG goes and stops its voices, place by place.
    expected += "5 stop music fade 500\n5 stop 34\n";
    for (int voice = 3; voice <= 33; ++voice)
        expected += "5 stop " + std::to_string(voice) + "\n";
    EXPECT_EQ(log(), expected);
}

// HERO idles from its first update; the pause menu lowers the music while it is open.
TEST_F(AudioRunTest, AnActionsSoundPlaysWhenItStartsAndThePauseMenuLowersTheMusic) {
    Files files = gameWithSounds("    MUSIC: TUNE\n", hero("LONG"));
    files.emplace_back("input.txt", "3 keydown ESCAPE\n4 keyup ESCAPE\n5 keydown ESCAPE\n");
    start(files, {"--frames", "7", "--input", "input.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(log(), "1 music TUNE\n2 play LONG voice 1 volume 100\n3 lower music\n"
                     "5 raise music\n7 stop music fade 500\n7 stop 1\n");
}

TEST_F(AudioRunTest, NamesThatNameNothingAreReportedAtTheirLineByTheCheck) {
    struct Case {
        std::string game;
        std::string actors;
        std::string report;
    };
    const Case cases[] = {
        {"    MUSIC: LONG\n", "", "games/g/main.txt,8: G: No music object with name LONG found\n"},
        {"", hero("TUNE"), "actors.txt,13: HERO: No sound object with name TUNE found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        run = runEngineBinary("actors", {"--check"}, gameWithSounds(c.game, c.actors));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "ok COMMONS\n");
        std::size_t newline = run.err.find('\n');
        EXPECT_EQ(run.err.substr(newline + 1), c.report);
    }
}

// COMMONS' menus name sounds of COMMONS: checked when COMMONS is launched at start.
TEST_F(AudioRunTest, AMintsSoundsPlayOnSelectionAndPress) {
    const std::string menus = "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n    MINTS:\n"
                              "        B:\n            TYPE: BUTTON\n"
                              "            POSITION: (0 PIXELS, 0 PIXELS)\n"
                              "            DIMENSIONS: (20 PIXELS x 20 PIXELS)\n"
                              "            SELECTION_SOUND: MOVE\n            PRESS_SOUND: PRESS\n"
                              "[PAUSE_MENU]\n    IS_FULLSCREEN\n";
    Files files = {
        {"common/main.txt", "GAME OBJECT\n[COMMONS]\n    FILES: menus.txt\n"
                            "    FILES: cameras.txt\n    FILES: sounds.txt\n"},
        {"common/menus.txt", menus},
        {"common/sounds.txt", "SOUND OBJECT\n[MOVE]\n    PATH: move.wav\n"
                              "[PRESS]\n    PATH: move.wav\n"},
        {"common/move.wav", wavBytes(toneSamples(5.0))},
        {"input.txt", "3 keydown ENTER\n"},
    };
    start(files, {"--frames", "4", "--input", "input.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(log(), "1 play MOVE voice 1 volume 100\n3 play PRESS voice 2 volume 100\n");

    files[2].second = "SOUND OBJECT\n[PRESS]\n    PATH: move.wav\n";
    run = runEngineBinary("actors", {"--check"}, files);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nmenus.txt,9: MAIN_MENU: No sound object with name MOVE found\n"),
              std::string::npos)
        << run.err;
}

// A script starting a sound every frame keeps to the 32 voices, and its handles are
// collected: after the game closes, the engine's tracked bytes and Lua's bytes are the same
// whether it played for a second or for a minute of frames.
TEST_F(AudioRunTest, ASoundEveryFrameLeavesMemoryWhereItWas) {
    // Both scripts are the same length, so the game's own text weighs the same.
    auto fourDigits = [](int value) {
        std::string text = std::to_string(value);
        return std::string(4 - text.size(), '0') + text;
    };
    auto memoryAfter = [&](int frames) {
        start(gameWithSounds("    ACTIVE_SCRIPT: n = (n or 0) + 1 v = PlaySound('LONG') "
                             "if n == " +
                             fourDigits(frames) + " then CloseSelf() end\n"),
              {"--frames", std::to_string(frames + 3), "--memory-log", "memory.log"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::string line = readFile(run.dir + "/memory.log");
        // "close N frame F tracked T lua L rss R": the part from "tracked" to "rss".
        std::size_t from = line.find("tracked"), to = line.find(" rss");
        return from == std::string::npos || to == std::string::npos ? line
                                                                    : line.substr(from, to - from);
    };
    std::string second = memoryAfter(60);
    EXPECT_EQ(memoryAfter(3600), second);
    EXPECT_NE(second.find("tracked"), std::string::npos) << second;
}

// SDL's disk driver writes the mixed output to a file as it plays: silence while nothing
// plays, the tone once it does. The run is paced so that frame 30 comes half a second in.
TEST_F(AudioRunTest, TheMixedOutputIsSilentUntilASoundPlays) {
    Files files = gameWithSounds("    ACTIVE_SCRIPT: n = (n or 0) + 1 "
                                 "if n == 30 then PlaySound('LONG') end\n");
    run = runEngineBinary("actors", {"--frames", "45"}, files, {},
                          {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=mixed.raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string mixed = readFile(run.dir + "/mixed.raw");
    // A tenth of a second of 16-bit stereo at 44100 Hz, well before frame 30.
    constexpr std::size_t kEarly = 44100 * 2 * 2 / 10;
    ASSERT_GT(mixed.size(), kEarly);
    EXPECT_EQ(mixed.substr(0, kEarly), std::string(kEarly, '\0'));
    EXPECT_NE(mixed.find_first_not_of('\0', kEarly), std::string::npos);
}

// A driver that does not open is one warning; the run goes on silent, and the log and the
// script calls behave as with sound.
TEST_F(AudioRunTest, WithoutAnAudioDriverTheRunWarnsOnceAndGoesOnSilent) {
    start(gameWithSounds("    INIT_SCRIPT: print(PlaySound('LONG').number, "
                         "pcall(PlaySound, 'LONG', 300))\n"),
          {"--frames", "2"}, {"SDL_AUDIODRIVER=nowhere"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "warning: no audio: Audio target 'nowhere' not available\n");
    EXPECT_EQ(run.out, "1\tfalse\tbad argument #2 to '?' (volume out of range)\n");
    // The game closes with frame 2 and stops its sound.
    EXPECT_EQ(log(), "1 play LONG voice 1 volume 100\n2 stop 1\n");
}

} // namespace
} // namespace qm::test
