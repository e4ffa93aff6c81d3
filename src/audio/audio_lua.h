#pragma once
// What scripts see of the mixer: the Audio global (an "audio" element with the volumes
// volume, soundVolume and musicVolume, 0 to 100), the "voice" handles PlaySound returns
// (field playing, field number, method Stop), and the stage-level functions PlaySound,
// PlayMusic and StopMusic.
//
// Volumes outside 0..100 are the argument error "volume out of range", a pan outside
// -100..100 "pan out of range"; a name no SOUND (or MUSIC) object has is the Lua error
// "No sound object with name NAME found" ("No music object ..."). Every call checks its
// arguments whether or not audio plays.
#include <lua.hpp>

namespace qm {

struct ElementType;

extern const ElementType kAudioType;
extern const ElementType kVoiceType;

// Registers the "audio" type and the Audio global.
void registerAudioGlobal(lua_State* L);
// Registers PlaySound, PlayMusic and StopMusic.
void registerAudioFunctions(lua_State* L);

} // namespace qm
