/*
 * Keeps the names of SOUND and MUSIC objects given by other definitions, checks them against the
 * created objects, and looks them up again each time they play. Both readers share readName, which
 * records the value, the line's report context and the concrete type to search for. Only sound
 * names join the audio state's queue, which checkSoundNames drains; a music name is checked by its
 * owner through checkSoundName.
 */
#include "audio/sound_names.h"

#include <vector>

#include "audio/audio.h"
#include "audio/music_definition.h"
#include "audio/sound_definition.h"
#include "core/error.h"
#include "defs/property_site.h"
#include "defs/registry.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A83D5E0F61C2B97";

void readName(PropertyPath& path, uint32_t depth, SoundName& dest, uint32_t type) {
    const char* text = propertyValue(path, depth);
    // A second value for the same key warns, then replaces the first along with its context and
    // type.
    if (!dest.name.empty()) warnOverwrite();
    dest = SoundName{text, lineContext(), type};
}

void* findNamed(const SoundName& name) {
    ObjectQuery query;
    query.name = name.name.c_str();
    query.concreteType = name.type;
    return findObject(query);
}

} // namespace

void readSoundName(PropertyPath& path, uint32_t depth, SoundName& dest) {
    readName(path, depth, dest, CONCRETE_SOUND);
    audioState().uncheckedNames.push_back(dest);
}

void readMusicName(PropertyPath& path, uint32_t depth, SoundName& dest) {
    readName(path, depth, dest, CONCRETE_MUSIC);
}

void checkSoundNames() {
    std::vector<SoundName> names;
    // Swapping the queue out first leaves it empty before any check runs, even if a check reports
    // fatally.
    names.swap(audioState().uncheckedNames);
    for (const SoundName& name : names)
        checkSoundName(name);
}

void checkSoundName(const SoundName& name) {
    // An empty name was never given, so there is nothing to find; a found object of the right
    // concrete type passes silently.
    if (name.name.empty() || findNamed(name)) return;
    const char* kind = name.type == CONCRETE_MUSIC ? "music" : "sound";
    FATAL_IN_CONTEXT(name.context.c_str(), [&] {
        RAISE(ERROR_RECOVERABLE, "No %s object with name %s found", kind, name.name.c_str());
    });
}

void playNamedSound(const SoundName& name) {
    if (name.name.empty()) return;
    // The object is found at play time, so a name whose object is missing plays nothing instead of
    // failing.
    if (auto* sound = static_cast<const Sound*>(findNamed(name))) playSound(*sound, kMaxVolume, 0);
}

void playNamedMusic(const SoundName& name, int32_t fadeMs) {
    if (name.name.empty()) return;
    if (auto* music = static_cast<const Music*>(findNamed(name))) playMusic(*music, fadeMs);
}

} // namespace qm
