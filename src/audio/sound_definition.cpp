/*
 * Reads SOUND groups the same way as MUSIC and holds the PATH and VOLUME readers both share.
 * completeSound decodes the file into a mixer chunk, which the destructor frees only after
 * stopping the sound's voices.
 */
#include "audio/sound_definition.h"

#include "audio/audio.h"
#include "audio/sound_file.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/scalars.h"

namespace qm {
namespace {

constexpr KeyReader<Sound> kSoundKeys[] = {
    {"PATH", [](Sound& s, PropertyPath& p, uint32_t d) { readSoundPath(p, d, s.path); }},
    {"VOLUME", [](Sound& s, PropertyPath& p, uint32_t d) { readVolume(p, d, s.volume); }},
    {"METADATA", [](Sound& s, PropertyPath& p, uint32_t d) { readMetadata(s.metadata, p, d); }},
};

Sound* makeSound(const GameObject& object, const char* fileName) {
    Sound* sound = makeNamed<Sound>(object, fileName);
    sound->volume = kUnsetInteger;
    return sound;
}

void completeSound(Sound& sound) {
    if (sound.path.empty()) missingEssentialFor("PATH");
    if (sound.volume == kUnsetInteger) sound.volume = kMaxVolume;
    sound.chunk = decodeSoundFile(sound.path.c_str());
}

} // namespace

void readSoundPath(PropertyPath& path, uint32_t depth, std::string& dest) {
    const char* text = propertyValue(path, depth);
    // A PATH already read is how a second one is detected; the later value wins.
    if (!dest.empty()) warnOverwrite();
    dest = text;
}

// Any value outside 0..100, such as 150, is reported as not a volume; otherwise the later VOLUME
// replaces an earlier one after the warning.
void readVolume(PropertyPath& path, uint32_t depth, int32_t& volume) {
    const char* text = propertyValue(path, depth);
    if (volume != kUnsetInteger) warnOverwrite();
    int32_t value = kUnsetInteger;
    interpretInteger(text, value);
    if (value < 0 || value > kMaxVolume) failInterpretAs(text, "volume");
    volume = value;
}

// Voices are stopped first so no mixer channel is left playing the chunk freed next.
Sound::~Sound() {
    stopSound(*this);
    if (chunk) Mix_FreeChunk(chunk);
}

const ObjectHandlers kSoundObjectHandlers =
    definitionHandlers<Sound, makeSound, readKeys<Sound, kSoundKeys>, completeSound>();

} // namespace qm
