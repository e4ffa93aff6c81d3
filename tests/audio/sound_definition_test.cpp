// SOUND and MUSIC objects: their keys, defaults, decoding when the group is finished, and
// the reports of bad files and values.
#include <gtest/gtest.h>

#include <string>

#include "audio/audio.h"
#include "audio/audio_fixture.h"
#include "audio/music_definition.h"
#include "audio/sound_definition.h"
#include "defs/registry.h"
#include "support/audio_files.h"

namespace qm::test {
namespace {

// Adds nothing to AudioTest; each test writes its own sound files and reads definitions that point
// at them.
class SoundDefinitionTest : public AudioTest {};

// The mixer converts every sound to its own output format: 16-bit stereo at 44100 Hz.
constexpr uint32_t kOutputBytesPerSecond = 44100 * 2 * 2;

TEST_F(SoundDefinitionTest, ASoundIsDecodedWhenItsGroupEnds) {
    soundFile("tone.wav", wavBytes(toneSamples(0.5)));
    soundFile("tone.ogg", oggBytes(toneSamples(0.5)));
    ASSERT_EQ(read("SOUND OBJECT\n[A]\n    PATH: tone.wav\n[B]\n    PATH: tone.ogg\n"
                   "    VOLUME: 30\n"),
              std::nullopt);
    for (const char* name : {"A", "B"}) {
        const Sound& sound = definition<Sound>(name);
        ASSERT_NE(sound.chunk, nullptr) << name;
        // The length is in converted output bytes, so both the WAV and the Ogg file of 0.5 s come
        // out as 176400 / 2 = 88200 bytes.
        EXPECT_EQ(sound.chunk->alen, kOutputBytesPerSecond / 2) << name;
    }
    // VOLUME defaults to 100 when the group leaves it out.
    EXPECT_EQ(definition<Sound>("A").volume, 100);
    EXPECT_EQ(definition<Sound>("B").volume, 30);
}

TEST_F(SoundDefinitionTest, MusicLoopsUnlessToldAndKeepsItsTrack) {
    soundFile("tune.ogg", oggBytes(toneSamples(0.5)));
    ASSERT_EQ(read("MUSIC OBJECT\n[A]\n    PATH: tune.ogg\n[B]\n    PATH: tune.ogg\n"
                   "    LOOP: FALSE\n    VOLUME: 0\n"),
              std::nullopt);
    const Music& a = definition<Music>("A");
    const Music& b = definition<Music>("B");
    // LOOP defaults to 1; LOOP: FALSE gives 0, and VOLUME: 0 is accepted at the low end of the
    // range.
    EXPECT_EQ(a.loop, 1);
    EXPECT_EQ(a.volume, 100);
    EXPECT_EQ(b.loop, 0);
    EXPECT_EQ(b.volume, 0);
    ASSERT_TRUE(a.track);
    EXPECT_NE(a.track->music, nullptr);
}

TEST_F(SoundDefinitionTest, BadFilesAndValuesAreReportedAtTheirGroup) {
    std::string ogg = oggBytes(toneSamples(1.0));
    // Keeping 90% of the Ogg bytes truncates the stream, which must be reported as no samples
    // decoded, not as a decode failure.
    soundFile("cut.ogg", ogg.substr(0, ogg.size() * 9 / 10));
    soundFile("empty.wav", "");
    soundFile("silence.wav", wavBytes({}));
    soundFile("text.wav", "this is a text file and not a sound");
    soundFile("tone.wav", wavBytes(toneSamples(0.1)));
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"SOUND OBJECT\n[S]\n    PATH: nowhere.wav\n",
         "t.txt,2: S: Failed to open sound file nowhere.wav\n"},
        {"SOUND OBJECT\n[S]\n    PATH: text.wav\n",
         "t.txt,2: S: Failed to decode sound file text.wav: Unrecognized audio format\n"},
        {"SOUND OBJECT\n[S]\n    PATH: cut.ogg\n",
         "t.txt,2: S: No samples decoded from sound file cut.ogg\n"},
        {"MUSIC OBJECT\n[S]\n    PATH: cut.ogg\n",
         "t.txt,2: S: No samples decoded from sound file cut.ogg\n"},
        {"SOUND OBJECT\n[S]\n    PATH: empty.wav\n",
         "t.txt,2: S: No samples decoded from sound file empty.wav\n"},
        {"SOUND OBJECT\n[S]\n    PATH: silence.wav\n",
         "t.txt,2: S: No samples decoded from sound file silence.wav\n"},
        {"SOUND OBJECT\n[S]\n    PATH: tone.wav\n    VOLUME: 300\n",
         "t.txt,4: S: Failed to interpret 300 as volume\n"},
        {"MUSIC OBJECT\n[S]\n    PATH: tone.wav\n    VOLUME: -1\n",
         "t.txt,4: S: Failed to interpret -1 as volume\n"},
        {"SOUND OBJECT\n[S]\n    VOLUME: 5\n",
         "t.txt,2: S: Missing essential information for PATH\n"},
        {"MUSIC OBJECT\n[S]\n    PATH: tone.wav\n    LOOP: SOMETIMES\n",
         "t.txt,4: S: Failed to interpret SOMETIMES as true/false\n"},
        {"SOUND OBJECT\n[S]\n    PATH: tone.wav\n    PATH: tone.wav\n",
         "t.txt,4: S: Overwriting existing value\n"},
        {"SOUND OBJECT\n[S]\n    PATH: tone.wav\n    LOOP: TRUE\n",
         "t.txt,4: S: Failed to interpret LOOP\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // read gives nullopt when the text loads cleanly, otherwise the full report text.
        EXPECT_EQ(read(c.text), c.report);
    }
}

// Releasing a sound while it plays stops its voice first: the mixer is never left reading
// freed samples (the sanitizer build would catch it).
TEST_F(SoundDefinitionTest, ReleasingAPlayingSoundStopsItsVoice) {
    soundFile("long.wav", wavBytes(toneSamples(3.0)));
    ASSERT_EQ(read("SOUND OBJECT\n[S]\n    PATH: long.wav\n"), std::nullopt);
    // Only the voice number is kept, so the check does not touch the sound after its release.
    uint32_t number = playSound(definition<Sound>("S"), 100, 0).number;
    EXPECT_TRUE(voicePlaying(number));
    // Releasing the objects frees the sound's samples; its voice must already be stopped when that
    // returns.
    objects_.reset();
    EXPECT_FALSE(voicePlaying(number));
}

// Types after MENU keep their codes and come last in a search without a type: a FONT and
// a MUSIC of one name, the FONT is found.
TEST_F(SoundDefinitionTest, SoundAndMusicComeAfterMenu) {
    EXPECT_STREQ(elementTypeName(ABSTRACT_OBJECT, CONCRETE_SOUND), "sound object");
    EXPECT_STREQ(elementTypeName(ABSTRACT_OBJECT, CONCRETE_MUSIC), "music object");
    EXPECT_EQ(CONCRETE_SOUND, 10u);
    EXPECT_EQ(CONCRETE_MUSIC, 11u);
    soundFile("tone.wav", wavBytes(toneSamples(0.1)));
    ASSERT_EQ(read("SOUND OBJECT\n[X]\n    PATH: tone.wav\n"), std::nullopt);
    // Registered after each read, so the search below spans the groups of all three reads.
    registerRead();
    ASSERT_EQ(read("MUSIC OBJECT\n[X]\n    PATH: tone.wav\n[Y]\n    PATH: tone.wav\n"),
              std::nullopt);
    registerRead();
    ASSERT_EQ(read("FONT OBJECT\n[Y]\n    DEFAULT_SIZE: (8x8)\n"), std::nullopt);
    registerRead();
    // X exists only as a SOUND. Y exists as both MUSIC and FONT, and FONT wins because MUSIC, with
    // a code after MENU, is searched last.
    for (auto [name, type] : {std::pair{"X", CONCRETE_SOUND}, std::pair{"Y", CONCRETE_FONT}}) {
        ObjectQuery query;
        query.name = name;
        ASSERT_NE(findObject(query), nullptr) << name;
        EXPECT_EQ(query.foundType, type) << name;
    }
}

} // namespace
} // namespace qm::test
