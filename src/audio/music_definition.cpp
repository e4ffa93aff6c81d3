/*
 * Reads MUSIC groups: makeMusic marks VOLUME and LOOP unset, the key table fills what the group
 * gives, and completeMusic supplies defaults and loads the track once the group ends.
 */
#include "audio/music_definition.h"

#include "audio/audio.h"
#include "audio/sound_definition.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/scalars.h"

namespace qm {
namespace {

constexpr KeyReader<Music> kMusicKeys[] = {
    {"PATH", [](Music& m, PropertyPath& p, uint32_t d) { readSoundPath(p, d, m.path); }},
    {"VOLUME", [](Music& m, PropertyPath& p, uint32_t d) { readVolume(p, d, m.volume); }},
    {"LOOP", [](Music& m, PropertyPath& p, uint32_t d) { readBoolean(p, d, m.loop); }},
    {"METADATA", [](Music& m, PropertyPath& p, uint32_t d) { readMetadata(m.metadata, p, d); }},
};

Music* makeMusic(const GameObject& object, const char* fileName) {
    Music* music = makeNamed<Music>(object, fileName);
    // The unset markers let completeMusic tell an absent key from a given one, and let readVolume
    // warn when VOLUME is given twice.
    music->volume = kUnsetInteger;
    music->loop = kUnsetBoolean;
    return music;
}

void completeMusic(Music& music) {
    if (music.path.empty()) missingEssentialFor("PATH");
    if (music.volume == kUnsetInteger) music.volume = kMaxVolume;
    // A missing LOOP means the track repeats.
    if (music.loop == kUnsetBoolean) music.loop = 1;
    music.track = loadMusicTrack(music.path.c_str());
}

} // namespace

const ObjectHandlers kMusicObjectHandlers =
    definitionHandlers<Music, makeMusic, readKeys<Music, kMusicKeys>, completeMusic>();

} // namespace qm
