// The script side of the mixer: PlaySound, PlayMusic, StopMusic, voice handles and the
// Audio volumes, with their argument errors.
#include <gtest/gtest.h>

#include <string>

#include "audio/audio.h"
#include "audio/audio_fixture.h"
#include "support/audio_files.h"

namespace qm::test {
namespace {

class AudioLuaTest : public AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Long enough that no voice ends by itself while a test runs.
        soundFile("long.wav", wavBytes(toneSamples(5.0)));
        ASSERT_EQ(read("SOUND OBJECT\n[S]\n    PATH: long.wav\n"), std::nullopt);
        registerRead();
        ASSERT_EQ(read("MUSIC OBJECT\n[M]\n    PATH: long.wav\n"), std::nullopt);
        registerRead();
    }
    // The message of the error code raises, without the chunk position in front.
    std::string failure(const std::string& code) {
        run("ok, e = pcall(function() " + code + " end) e = ok and 'no error' or e");
        return error("e");
    }
};

TEST_F(AudioLuaTest, ArgumentsAreCheckedWithTheUsualErrors) {
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"PlaySound()", "bad argument #1 to 'PlaySound' (string expected, got no value)"},
        {"PlaySound('NOPE')", "No sound object with name NOPE found"},
        {"PlaySound('M')", "No sound object with name M found"},
        {"PlaySound('S', 101)", "bad argument #2 to 'PlaySound' (volume out of range)"},
        {"PlaySound('S', -1)", "bad argument #2 to 'PlaySound' (volume out of range)"},
        {"PlaySound('S', 'loud')", "bad argument #2 to 'PlaySound' (number expected, got string)"},
        {"PlaySound('S', nil, 101)", "bad argument #3 to 'PlaySound' (pan out of range)"},
        {"PlaySound('S', 5, -101)", "bad argument #3 to 'PlaySound' (pan out of range)"},
        {"PlaySound('S', 100, 100) PlaySound('S', 0, -100)", "no error"},
        {"PlayMusic('S')", "No music object with name S found"},
        {"PlayMusic({})", "bad argument #1 to 'PlayMusic' (string expected, got table)"},
        {"PlayMusic('M', -5)", "bad argument #2 to 'PlayMusic' (fade out of range)"},
        {"StopMusic(-1)", "bad argument #1 to 'StopMusic' (fade out of range)"},
        {"Audio.volume = 101", "bad argument #3 to '?' (volume out of range)"},
        {"Audio.musicVolume = -1", "bad argument #3 to '?' (volume out of range)"},
        {"Audio.soundVolume = 'x'", "bad argument #3 to '?' (number expected, got string)"},
        {"return Audio.pitch", "bad argument #2 to '__index' (Invalid index)"},
        {"return PlaySound('S').pitch", "bad argument #2 to '__index' (Invalid index)"},
        {"PlaySound('S').number = 4", "bad argument #2 to '?' (Tried to write read-only field)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failure(c.code), c.message);
    }
}

TEST_F(AudioLuaTest, AHandleStopsItsVoiceOnceAndThenDoesNothing) {
    run("v = PlaySound('S', 40, -20) w = PlaySound('S') before = v.playing "
        "v:Stop() after = v.playing v.Stop(v) other = w.playing");
    EXPECT_EQ(global("before"), "true");
    EXPECT_EQ(global("after"), "false");
    EXPECT_EQ(global("other"), "true");
    EXPECT_EQ(global("v.number"), "1");
    EXPECT_EQ(global("w.number"), "2");
}

// Every voice busy: the next sound takes the voice that started first, and the handle of
// the sound it cut off goes stale.
TEST_F(AudioLuaTest, TheThirtyThirdSoundTakesTheOldestVoice) {
    run("v = {} for i = 1, 33 do v[i] = PlaySound('S') end "
        "playing = 0 for i = 1, 33 do if v[i].playing then playing = playing + 1 end end");
    EXPECT_EQ(global("playing"), std::to_string(kVoiceCount));
    EXPECT_EQ(global("v[1].playing"), "false");
    EXPECT_EQ(global("v[2].playing"), "true");
    EXPECT_EQ(global("v[33].playing"), "true");
    // Stopping the cut-off sound's handle leaves the voice that took its place alone.
    run("v[1]:Stop()");
    EXPECT_EQ(global("v[33].playing"), "true");
}

TEST_F(AudioLuaTest, VolumesReadBackAndMusicStartsAndStops) {
    EXPECT_EQ(global("Audio.volume .. Audio.soundVolume .. Audio.musicVolume"), "100100100");
    run("Audio.volume = 0 Audio.soundVolume = 30 Audio.musicVolume = 70");
    EXPECT_EQ(global("Audio.volume .. ' ' .. Audio.soundVolume .. ' ' .. Audio.musicVolume"),
              "0 30 70");
    EXPECT_FALSE(musicPlaying());
    run("PlayMusic('M', 10)");
    EXPECT_TRUE(musicPlaying());
    run("StopMusic()");
    EXPECT_FALSE(musicPlaying());
}

} // namespace
} // namespace qm::test
