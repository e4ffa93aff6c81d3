#pragma once
// The mixer: sound voices, the music track and the volumes, over SDL_mixer.
//
// Start-up opens SDL's audio subsystem and the mixer. When the configured driver cannot be
// opened the engine says so once ("warning: no audio: REASON") and runs silent on SDL's
// dummy driver, so sounds are still decoded and every call behaves the same; only when
// even that fails does it run without a mixer, checking names and arguments but decoding
// and playing nothing.
//
// Voices: at most kVoiceCount sounds play at once, each on its own mixer channel. A voice
// has a number that is never given again; a script's handle keeps that number, so a
// handle whose voice ended, was stopped or was taken by a newer sound does nothing. When
// every voice is busy a new sound takes the one that started first.
//
// Lifetimes: a voice points at the Sound it plays; a Sound being released stops its voices
// first, so no voice is ever left on freed samples. The music track is shared between its
// MUSIC object and the mixer: a game's music may fade out after the game closed, and the
// track is freed once it no longer plays.
//
// The audio log (--audio-log) gets one line per event, prefixed with the frame number as
// --input counts frames: "F play NAME voice V volume X", "F stop V", "F music NAME",
// "F stop music fade MS", "F lower music", "F raise music", "F audio FIELD X".
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sound_names.h"

namespace qm {

namespace platform {
class OutputFile;
}

struct Sound;
struct Music;
struct MusicTrack;

constexpr int kVoiceCount = 32;
constexpr int32_t kMaxVolume = 100;
constexpr int32_t kMaxPan = 100;
// How long a game's music fades out when the game closes.
constexpr int32_t kGameCloseFadeMs = 500;

struct Voice {
    uint32_t number = 0;          // the handle's number; 0 while the voice never played
    const Sound* sound = nullptr; // what it plays; null once stopped
    uint64_t order = 0;           // when it started, in plays; the oldest has the smallest
};

enum AudioVolume { VOLUME_ALL, VOLUME_SOUND, VOLUME_MUSIC, VOLUME_COUNT };

struct AudioState {
    bool subsystemOpen = false;          // SDL's audio subsystem is initialised
    bool mixerOpen = false;              // sounds are decoded and played
    platform::OutputFile* log = nullptr; // the audio log, or null
    Voice voices[kVoiceCount];           // voice i plays on mixer channel i
    uint32_t lastVoiceNumber = 0;        // numbers handed out so far
    uint64_t plays = 0;                  // sounds started so far
    int32_t volumes[VOLUME_COUNT] = {kMaxVolume, kMaxVolume, kMaxVolume}; // 0 to 100
    std::shared_ptr<MusicTrack> music;      // the track playing or fading out, or null
    int32_t musicObjectVolume = kMaxVolume; // the playing MUSIC object's VOLUME
    bool musicLowered = false;              // the pause menu is open
    std::vector<SoundName> uncheckedNames;  // read during the launch going on
};

// The audio part of the engine record (defined with the record, in the application).
AudioState& audioState();

// Opens audio as described above; never fatal.
void audioStartup();
// Stops everything and closes the mixer and the subsystem. Sounds and music must have
// been released already.
void audioShutdown();

// Starts the sound on a free voice (or the oldest) at volume and pan; returns the voice.
Voice& playSound(const Sound& sound, int32_t volume, int32_t pan);
// Stops the voice when it still has that number; a stale number is harmless.
void stopVoice(uint32_t number);
// Whether the voice of that number is still playing.
bool voicePlaying(uint32_t number);
// Stops every voice playing the sound (the sound is about to be released).
void stopSound(const Sound& sound);

// Starts the music (fading in over fadeMs), replacing any playing track at once.
void playMusic(const Music& music, int32_t fadeMs);
// Fades the music out over fadeMs (0: stops it at once).
void stopMusic(int32_t fadeMs);
// Whether music is playing or fading.
bool musicPlaying();
// Lowers the music while the pause menu is open, and raises it back.
void lowerMusic(bool lowered);

// Sets one of the three volumes (0 to 100, checked by the caller).
void setAudioVolume(AudioVolume which, int32_t value);

// Writes one line of the audio log, after the frame number.
void audioLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qm
