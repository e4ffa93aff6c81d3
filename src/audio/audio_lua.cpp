/*
 * Binds the mixer to Lua. PlaySound, PlayMusic and StopMusic look up a SOUND or MUSIC definition
 * by the name in argument 1, check their optional integer arguments and call into audio.h.
 * PlaySound returns a full userdata holding only the voice number, with the "voice" metatable;
 * reading its fields asks voicePlaying and Stop calls stopVoice, so a handle never holds the Voice
 * record. The Audio global is one element over the audio state, whose three fields read the
 * volumes directly and write them through setAudioVolume.
 */
#include "audio/audio_lua.h"

#include <cstdint>
#include <cstring>

#include "audio/audio.h"
#include "audio/music_definition.h"
#include "audio/sound_definition.h"
#include "core/name_table.h"
#include "defs/registry.h"
#include "script/element.h"
#include "script/lua_util.h"

namespace qm {
namespace {

// A voice handle: the element part (its record is the audio state) and the voice's number,
// which outlives the voice.
struct VoiceHandle {
    ElementUserdata element;
    // The number rather than a pointer: once a newer sound takes the voice it carries another
    // number, so an old handle finds nothing to stop.
    uint32_t number;
};

// The optional integer argument, default when absent; the argument error message when it
// lies outside low..high.
int32_t optionalInRange(lua_State* L, int arg, int32_t fallback, int32_t low, int32_t high,
                        const char* message) {
    // Nil and an absent argument both give the fallback; any other value is clamped to int32 by
    // checkClampedInteger and then checked, so a pan of 150 raises "pan out of range".
    if (lua_isnoneornil(L, arg)) return fallback;
    int64_t value = checkClampedInteger(L, arg, INT32_MIN, INT32_MAX);
    if (value < low || value > high) luaL_argerror(L, arg, message);
    return static_cast<int32_t>(value);
}

int32_t optionalVolume(lua_State* L, int arg) {
    return optionalInRange(L, arg, kMaxVolume, 0, kMaxVolume, "volume out of range");
}

// A missing fade is 0: the music starts or stops at once.
int32_t optionalFade(lua_State* L, int arg) {
    return optionalInRange(L, arg, 0, 0, INT32_MAX, "fade out of range");
}

// The definition of the object of that type named by argument 1; a Lua error naming it
// when there is none.
template <class T> T& checkNamedObject(lua_State* L, uint32_t concreteType, const char* kind) {
    // Argument 1 is always the name; kind appears only in the message. luaL_error does not return,
    // so the cast only runs on a found definition.
    ObjectQuery query;
    query.name = luaL_checkstring(L, 1);
    query.concreteType = concreteType;
    if (!findObject(query)) luaL_error(L, "No %s object with name %s found", kind, query.name);
    return *static_cast<T*>(query.definition);
}

void pushVoice(lua_State* L, uint32_t number) {
    // The element's record is the audio state, and the new handle is left on top of the stack for
    // the caller to return.
    auto* handle = static_cast<VoiceHandle*>(lua_newuserdata(L, sizeof(VoiceHandle)));
    handle->element = {&audioState(), false};
    handle->number = number;
    luaL_getmetatable(L, kVoiceType.name);
    lua_setmetatable(L, -2);
}

int playSoundFunction(lua_State* L) {
    const Sound& sound = checkNamedObject<Sound>(L, CONCRETE_SOUND, "sound");
    int32_t volume = optionalVolume(L, 2);
    // Defaults: volume 100 and pan 0, centred.
    int32_t pan = optionalInRange(L, 3, 0, -kMaxPan, kMaxPan, "pan out of range");
    pushVoice(L, playSound(sound, volume, pan).number);
    return 1;
}

int playMusicFunction(lua_State* L) {
    const Music& music = checkNamedObject<Music>(L, CONCRETE_MUSIC, "music");
    playMusic(music, optionalFade(L, 2));
    return 0;
}

int stopMusicFunction(lua_State* L) {
    stopMusic(optionalFade(L, 1));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Voices

uint32_t checkVoice(lua_State* L) {
    // Raises a Lua error unless argument 1 is a voice handle, so a handle's number is only read
    // from a real one.
    checkElement(L, 1, kVoiceType);
    return static_cast<VoiceHandle*>(lua_touserdata(L, 1))->number;
}

int voiceStop(lua_State* L) {
    stopVoice(checkVoice(L));
    return 0;
}

constexpr const char* kVoiceFields[] = {"playing", "number", "Stop"};

// A key that is not a string gives -1 and so the "Invalid index" error. Stop comes back as a plain
// function: handle:Stop() passes the handle as argument 1, which voiceStop checks.
int voiceIndex(lua_State* L) {
    uint32_t number = checkVoice(L);
    size_t length = 0;
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
    switch (key ? wordIndex(std::string_view(key, length), kVoiceFields) : -1) {
    case 0:
        lua_pushboolean(L, voicePlaying(number));
        return 1;
    case 1:
        lua_pushinteger(L, number);
        return 1;
    case 2:
        lua_pushcfunction(L, voiceStop);
        return 1;
    default:
        return luaL_argerror(L, 2, "Invalid index");
    }
}

// Every field of a handle is read-only; argument 1 is checked as a voice before the read-only
// error is raised.
int voiceNewIndex(lua_State* L) {
    checkVoice(L);
    raiseReadOnly(L);
}

// ---------------------------------------------------------------------------------------
// The Audio global

constexpr const char* kVolumeFields[VOLUME_COUNT] = {"volume", "soundVolume", "musicVolume"};

// The record pointer is ignored; the volume is read from audioState directly.
template <AudioVolume Which> int readVolumeField(lua_State* L, void*) {
    lua_pushinteger(L, audioState().volumes[Which]);
    return 1;
}

// The value is argument 3 of the newindex call: table, key, value. Audio.volume = 101 raises
// "volume out of range".
template <AudioVolume Which> int writeVolumeField(lua_State* L) {
    checkElement(L, 1, kAudioType);
    int64_t value = checkClampedInteger(L, 3, INT32_MIN, INT32_MAX);
    if (value < 0 || value > kMaxVolume) luaL_argerror(L, 3, "volume out of range");
    setAudioVolume(Which, static_cast<int32_t>(value));
    return 0;
}

// In the order of kVolumeFields, so field i is read by getter i.
constexpr FieldGetter kVolumeGetters[VOLUME_COUNT] = {
    readVolumeField<VOLUME_ALL>, readVolumeField<VOLUME_SOUND>, readVolumeField<VOLUME_MUSIC>};

constexpr MaskEntry kVolumeMask[] = {
    {"volume", 0, writeVolumeField<VOLUME_ALL>},
    {"soundVolume", 0, writeVolumeField<VOLUME_SOUND>},
    {"musicVolume", 0, writeVolumeField<VOLUME_MUSIC>},
};

} // namespace

// Uses the generic element index and newindex, driven by the field names, the getters and the
// mask.
const ElementType kAudioType = [] {
    ElementType type;
    type.name = "audio";
    type.index = elementIndex;
    type.newindex = elementNewIndex;
    type.fieldNames = kVolumeFields;
    type.fieldGetters = kVolumeGetters;
    type.mask = kVolumeMask;
    return type;
}();

const ElementType kVoiceType = [] {
    ElementType type;
    type.name = "voice";
    type.index = voiceIndex;
    type.newindex = voiceNewIndex;
    return type;
}();

// The type is registered before the one element over the audio state is made and bound to Audio.
void registerAudioGlobal(lua_State* L) {
    registerElementType(L, kAudioType);
    newElement(L, kAudioType, &audioState());
    lua_setglobal(L, "Audio");
}

void registerAudioFunctions(lua_State* L) {
    lua_register(L, "PlaySound", playSoundFunction);
    lua_register(L, "PlayMusic", playMusicFunction);
    lua_register(L, "StopMusic", stopMusicFunction);
}

} // namespace qm
