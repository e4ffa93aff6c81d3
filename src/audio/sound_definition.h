#pragma once
// The data of a SOUND object: a short sample played on a voice (PlaySound, an action's
// SOUND, a mint's PRESS_SOUND and SELECTION_SOUND).
//
// Keys: PATH (required; a WAV or Ogg Vorbis file beside the definition), VOLUME (0 to 100,
// default 100), METADATA. Finishing the group decodes the file (sound_file.h). Releasing
// the object stops the voices playing it before its samples are freed.
#include <SDL_mixer.h>

#include <cstdint>
#include <string>

#include "defs/object_handlers.h"
#include "script/registry_ref.h"

namespace qm {

struct Sound {
    Sound() = default;
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    std::string name;
    std::string path;           // as written; "" until PATH is read
    int32_t volume;             // 0 to 100, once finished
    Mix_Chunk* chunk = nullptr; // decoded samples; null without a mixer
    RegistryRef metadata;       // the METADATA table, empty while none
};

// Reads PATH's value into dest (as written). Shared with MUSIC.
void readSoundPath(PropertyPath& path, uint32_t depth, std::string& dest);
// Reads VOLUME's value into volume: an integer from 0 to 100, else "Failed to interpret
// TEXT as volume". Shared with MUSIC.
void readVolume(PropertyPath& path, uint32_t depth, int32_t& volume);

// The SOUND OBJECT entry of the handler table.
extern const ObjectHandlers kSoundObjectHandlers;

} // namespace qm
