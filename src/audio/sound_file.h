#pragma once
// Sound files: read whole when their object is finished (so at the launch of the game that
// defines them, and for every game under --check), decoded at once, so that a missing,
// damaged or empty file is a definition error at its group and never a silent sound later.
//
// Paths resolve as image paths do. Every fault is the recoverable error of the group:
// "Failed to open sound file PATH", "Failed to decode sound file PATH: REASON" (REASON as
// the mixer gives it) and "No samples decoded from sound file PATH" (an empty WAV, or an
// Ogg stream cut short). Without a mixer the file is only opened.
#include <SDL_mixer.h>

#include <cstddef>
#include <memory>

namespace qm {

// The decoded samples of a SOUND, ready to play; null without a mixer.
Mix_Chunk* decodeSoundFile(const char* path);

// The music of a MUSIC: the file's bytes, kept for the mixer to stream from.
struct MusicTrack {
    MusicTrack() = default;
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    void* bytes = nullptr;      // the whole file (SDL's allocation)
    std::size_t size = 0;       // its length
    Mix_Music* music = nullptr; // streams from bytes; null without a mixer
};

// Reads and checks the file (decoding it once through), and opens it as music.
std::shared_ptr<MusicTrack> loadMusicTrack(const char* path);

} // namespace qm
