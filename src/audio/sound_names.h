#pragma once
// SOUND and MUSIC objects named by other definitions: an action's SOUND, a mint's
// PRESS_SOUND and SELECTION_SOUND, a GAME's MUSIC.
//
// A name is kept as written, with the report context of the line that gave it
// ("file,line: group: "), and found by name each time it plays. Objects of a game are
// created type by type and SOUND and MUSIC come last, so a name cannot be checked when it is
// read: the names read during a launch are checked when the launch has created every
// object (checkSoundNames), and a GAME's own MUSIC, read with the entry files at start,
// when that game is launched (checkSoundName). A name that names nothing is the fatal
// report "No sound object with name NAME found" ("No music object ...") in the context of
// its line, so --check finds it too.
#include <cstdint>
#include <string>

#include "defs/property_path.h"

namespace qm {

struct SoundName {
    std::string name;    // as written; "" when not given
    std::string context; // the report context of the line that gave it
    uint32_t type = 0;   // CONCRETE_SOUND or CONCRETE_MUSIC
};

// Reads a SOUND object's name and queues its check for the end of the launch.
void readSoundName(PropertyPath& path, uint32_t depth, SoundName& dest);
// Reads a MUSIC object's name, to be checked by its owner with checkSoundName.
void readMusicName(PropertyPath& path, uint32_t depth, SoundName& dest);

// Checks the names queued since the last check (fatal as described above); the queue is
// empty afterwards.
void checkSoundNames();
// Checks one name now; nothing for a name not given.
void checkSoundName(const SoundName& name);

// Plays the named sound at full volume in the middle; nothing for a name not given or one
// that no longer names a sound.
void playNamedSound(const SoundName& name);
// Starts the named music (fading in over fadeMs); nothing as above.
void playNamedMusic(const SoundName& name, int32_t fadeMs);

} // namespace qm
