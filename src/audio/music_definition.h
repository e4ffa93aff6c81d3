#pragma once
// The data of a MUSIC object: a track that loops (or plays once) under the sounds, one at a
// time (PlayMusic, a GAME's MUSIC).
//
// Keys: PATH (required; WAV or Ogg Vorbis), VOLUME (0 to 100, default 100), LOOP (TRUE or
// FALSE, default TRUE), METADATA. Finishing the group reads and checks the file
// (sound_file.h). The track is shared with the mixer, which may keep it fading out after
// the object is released.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound_file.h"
#include "defs/object_handlers.h"
#include "script/registry_ref.h"

namespace qm {

struct Music {
    Music() = default;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    std::string name;
    std::string path;                  // as written; "" until PATH is read
    int32_t volume;                    // 0 to 100, once finished
    uint8_t loop;                      // 1: loops, 0: plays once, once finished
    std::shared_ptr<MusicTrack> track; // once finished
    RegistryRef metadata;              // the METADATA table, empty while none
};

// The MUSIC OBJECT entry of the handler table.
extern const ObjectHandlers kMusicObjectHandlers;

} // namespace qm
