#include "audio/sound_file.h"

#include <memory>
#include <string>

#include "audio/audio.h"
#include "core/error.h"
#include "script/paths.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5B0E7C21A9D46F3";

// The file's bytes (SDL's allocation, to be freed with SDL_free); raises when it does not
// open.
void* readSoundFile(const char* path, std::size_t& size) {
    std::string resolved = resolvePath(path);
    void* bytes = SDL_LoadFile(resolved.c_str(), &size);
    if (!bytes) RAISE(ERROR_RECOVERABLE, "Failed to open sound file %s", path);
    return bytes;
}

// Decodes the whole file; null after a raise, or without a mixer.
Mix_Chunk* decodeBytes(const char* path, const void* bytes, std::size_t size) {
    if (!audioState().mixerOpen) return nullptr;
    if (size == 0) RAISE(ERROR_RECOVERABLE, "No samples decoded from sound file %s", path);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
    if (!chunk)
        RAISE(ERROR_RECOVERABLE, "Failed to decode sound file %s: %s", path, Mix_GetError());
    // A stream cut short after its headers decodes to nothing rather than failing.
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        RAISE(ERROR_RECOVERABLE, "No samples decoded from sound file %s", path);
    }
    return chunk;
}

} // namespace

Mix_Chunk* decodeSoundFile(const char* path) {
    std::size_t size = 0;
    // A raise unwinds through here: the bytes go with the owner either way.
    std::unique_ptr<void, decltype(&SDL_free)> bytes(readSoundFile(path, size), SDL_free);
    return decodeBytes(path, bytes.get(), size);
}

MusicTrack::~MusicTrack() {
    if (music) Mix_FreeMusic(music);
    SDL_free(bytes);
}

std::shared_ptr<MusicTrack> loadMusicTrack(const char* path) {
    auto track = std::make_shared<MusicTrack>();
    track->bytes = readSoundFile(path, track->size);
    // Decoded once through to find a damaged or truncated stream now; what plays is
    // streamed from the bytes.
    if (Mix_Chunk* whole = decodeBytes(path, track->bytes, track->size)) Mix_FreeChunk(whole);
    if (!audioState().mixerOpen) return track;
    track->music =
        Mix_LoadMUS_RW(SDL_RWFromConstMem(track->bytes, static_cast<int>(track->size)), 1);
    if (!track->music)
        RAISE(ERROR_RECOVERABLE, "Failed to decode sound file %s: %s", path, Mix_GetError());
    return track;
}

} // namespace qm
