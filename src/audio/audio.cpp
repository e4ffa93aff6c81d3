/*
 * Keeps the engine's one AudioState and drives SDL_mixer from it. Start-up opens the mixer,
 * retrying on SDL's dummy driver, and the calls that play or set volumes update the state and the
 * log first, touching the mixer only while mixerOpen is set. Voice i is mixer channel i: playSound
 * gets a channel from takeVoice, which reuses a silent one or stops the one with the smallest
 * order. Volumes stay percentages and are multiplied onto the mixer's scale whenever one of them
 * or the lowered flag changes. The music track is held by a shared pointer until the mixer reports
 * it no longer plays.
 */
#include "audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "audio/music_definition.h"
#include "audio/sound_definition.h"
#include "platform/output_file.h"
#include "stage/stage_kind.h"

namespace qm {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 1024;
// The music's share while the pause menu is open, in percent.
constexpr int32_t kLoweredMusicPercent = 40;

AudioState& audio() {
    return audioState();
}

// 0..100 scaled onto the mixer's 0..128, for a product of percentages.
int mixerVolume(std::initializer_list<int32_t> percents) {
    // Each percent scales MIX_MAX_VOLUME in turn, and adding 0.5 before truncating rounds to
    // nearest: {100, 50} gives 128 * 0.5 = 64, {40, 100} gives 51.2 and so 51. An empty list gives
    // the full 128.
    double scale = MIX_MAX_VOLUME;
    for (int32_t percent : percents)
        scale *= static_cast<double>(percent) / kMaxVolume;
    return static_cast<int>(scale + 0.5);
}

// Each flag is set right after its own step succeeds, so on a false return closeMixer undoes only
// what was opened. Mix_Init's result is not checked: a missing Ogg decoder does not stop the mixer
// opening.
bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio().subsystemOpen = true;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) return false;
    // Exactly kVoiceCount channels, so voice i always has channel i to play on.
    Mix_AllocateChannels(kVoiceCount);
    audio().mixerOpen = true;
    return true;
}

// Goes by the two flags, so it undoes a partial open as well as a full one, and clears them so a
// later openMixer starts from nothing.
void closeMixer() {
    AudioState& a = audio();
    if (a.mixerOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_CloseAudio();
    }
    // Dropped only after the mixer has halted, so the track's data is not freed while still
    // playing.
    a.music.reset();
    Mix_Quit();
    if (a.subsystemOpen) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.mixerOpen = false;
    a.subsystemOpen = false;
}

// Mix_MasterVolume scales every channel, so it combines with each sound's own level set in
// playSound: all 80 and sound 50 give 128 * 0.8 * 0.5 = 51.2, so 51.
void applySoundVolume() {
    const AudioState& a = audio();
    if (a.mixerOpen)
        Mix_MasterVolume(mixerVolume({a.volumes[VOLUME_ALL], a.volumes[VOLUME_SOUND]}));
}

void applyMusicVolume() {
    const AudioState& a = audio();
    if (!a.mixerOpen) return;
    // With every volume at 100 and the pause menu open, the music plays at 128 * 0.4 = 51.2, so
    // 51.
    int32_t lowered = a.musicLowered ? kLoweredMusicPercent : kMaxVolume;
    Mix_VolumeMusic(mixerVolume(
        {a.volumes[VOLUME_ALL], a.volumes[VOLUME_MUSIC], a.musicObjectVolume, lowered}));
}

// Whether the voice still sounds. Without a mixer a voice lasts until it is stopped or
// taken, so the log reads as it would with one.
bool sounding(int channel) {
    const Voice& voice = audio().voices[channel];
    if (!voice.sound) return false;
    return !audio().mixerOpen || Mix_Playing(channel);
}

// A free voice, or else the one that started first (stopped here).
int takeVoice() {
    // Returns at the first silent voice; the oldest only counts when all 32 sound. With orders 7,
    // 3 and 9 on the first three busy channels, channel 1 is taken.
    int oldest = 0;
    for (int i = 0; i < kVoiceCount; ++i) {
        if (!sounding(i)) return i;
        if (audio().voices[i].order < audio().voices[oldest].order) oldest = i;
    }
    // Stopped by number so the audio log gets its "stop" line before the channel is reused.
    stopVoice(audio().voices[oldest].number);
    return oldest;
}

// Lets the track go once it no longer plays (a fade-out ended, or it played once).
void dropFinishedMusic() {
    AudioState& a = audio();
    if (a.music && a.mixerOpen && !Mix_PlayingMusic()) a.music.reset();
}

} // namespace

// Resets every field but the log pointer, which is carried over from before the reset.
void audioStartup() {
    AudioState& a = audio();
    platform::OutputFile* log = a.log;
    a = AudioState{};
    a.log = log;
    if (openMixer()) return;
    std::fprintf(stderr, "warning: no audio: %s\n", SDL_GetError());
    std::fflush(stderr);
    // Undoes the failed attempt and clears both flags before retrying on the dummy driver.
    closeMixer();
    // Silent on the dummy driver, so sounds are decoded and timed as everywhere else.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // When even the dummy driver fails, both flags end false and every call takes its no-mixer
    // path.
    if (!openMixer()) closeMixer();
}

void audioShutdown() {
    closeMixer();
}

// The number and the order both grow by one per play, and the log line is written whether or not
// anything sounds. A sound without a chunk still takes a voice; with a mixer open, Mix_Playing
// then reports it silent at the next check.
Voice& playSound(const Sound& sound, int32_t volume, int32_t pan) {
    AudioState& a = audio();
    int channel = takeVoice();
    Voice& voice = a.voices[channel];
    voice.number = ++a.lastVoiceNumber;
    voice.sound = &sound;
    voice.order = ++a.plays;
    audioLog("play %s voice %u volume %d", sound.name.c_str(), voice.number, volume);
    if (a.mixerOpen && sound.chunk) {
        Mix_Volume(channel, mixerVolume({sound.volume, volume}));
        // 255 is the full level of a side; the other side is lowered by the pan.
        Uint8 left = static_cast<Uint8>(255 * (kMaxPan - std::max(pan, 0)) / kMaxPan);
        Uint8 right = static_cast<Uint8>(255 * (kMaxPan + std::min(pan, 0)) / kMaxPan);
        Mix_SetPanning(channel, left, right);
        Mix_PlayChannel(channel, sound.chunk, 0);
    }
    return voice;
}

// A voice that has already ended is cleared without a log line; only one still sounding is halted
// and logged.
void stopVoice(uint32_t number) {
    AudioState& a = audio();
    for (int i = 0; i < kVoiceCount; ++i) {
        Voice& voice = a.voices[i];
        if (voice.number != number || !voice.sound) continue;
        bool wasSounding = sounding(i);
        voice.sound = nullptr;
        if (!wasSounding) return;
        if (a.mixerOpen) Mix_HaltChannel(i);
        audioLog("stop %u", number);
        return;
    }
}

// Numbers are never given twice, so the first match is the only one.
bool voicePlaying(uint32_t number) {
    for (int i = 0; i < kVoiceCount; ++i)
        if (audio().voices[i].number == number) return sounding(i);
    return false;
}

void stopSound(const Sound& sound) {
    for (const Voice& voice : audio().voices)
        if (voice.sound == &sound) stopVoice(voice.number);
}

// The old track is halted before the pointer is replaced, so it is never freed while playing. The
// pointer is set even without a mixer, so musicPlaying reports true until the music is stopped or
// replaced; a loop count of -1 repeats forever, 1 plays once.
void playMusic(const Music& music, int32_t fadeMs) {
    AudioState& a = audio();
    if (a.mixerOpen) Mix_HaltMusic();
    a.music = music.track;
    a.musicObjectVolume = music.volume;
    audioLog("music %s", music.name.c_str());
    if (!a.mixerOpen || !music.track || !music.track->music) return;
    applyMusicVolume();
    Mix_FadeInMusic(music.track->music, music.loop ? -1 : 1, fadeMs);
}

// Dropping a track that already ended first keeps a finished track from being logged as stopped.
// While fading, the pointer stays until dropFinishedMusic sees the mixer stop.
void stopMusic(int32_t fadeMs) {
    AudioState& a = audio();
    dropFinishedMusic();
    if (!a.music) return;
    audioLog("stop music fade %d", fadeMs);
    if (!a.mixerOpen) {
        a.music.reset();
    } else if (fadeMs > 0 && Mix_PlayingMusic()) {
        Mix_FadeOutMusic(fadeMs);
    } else {
        Mix_HaltMusic();
        a.music.reset();
    }
}

bool musicPlaying() {
    dropFinishedMusic();
    return audio().music != nullptr;
}

void lowerMusic(bool lowered) {
    audio().musicLowered = lowered;
    audioLog(lowered ? "lower music" : "raise music");
    applyMusicVolume();
}

// Both volumes are applied again because VOLUME_ALL is a factor of both.
void setAudioVolume(AudioVolume which, int32_t value) {
    static constexpr const char* kNames[VOLUME_COUNT] = {"volume", "soundVolume", "musicVolume"};
    audio().volumes[which] = value;
    audioLog("audio %s %d", kNames[which], value);
    applySoundVolume();
    applyMusicVolume();
}

// vsnprintf cuts a line at 255 characters; a null log makes every call do nothing.
void audioLog(const char* format, ...) {
    platform::OutputFile* log = audio().log;
    if (!log) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log->print("%u %s\n", frameCounter() + 1, line);
}

} // namespace qm
