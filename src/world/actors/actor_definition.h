#pragma once
// The data of an ACTOR object: its sprites, its animation sequences over those sprites,
// its AI type and its controls. The actions join it with their reader.
//
// Sprites, sequences and controls are found or created by name while the group is read
// and numbered when the object is completed (named_records.h). Completion loads every
// sprite's image into the sprite store, frame i holding sprite number i (a sprite given a
// TILE shows that tile's frame, cut from the same texture), and resolves the
// sequences against the sprites: an element's value is the number of the sprite it shows.
// Actions are read and completed by their own module (action.h), after the sprites and
// sequences; then each control's action is resolved by name. HIT_SCRIPT is compiled when
// read (its syntax error is the read's recoverable error) and runs when a hurt box of one
// of the actor's bodies meets a hit box (hits.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "defs/named_records.h"
#include "defs/object_handlers.h"
#include "defs/property_site.h"
#include "defs/scalars.h"
#include "gfx/animation.h"
#include "gfx/texture.h"
#include "script/refs.h"
#include "script/registry_ref.h"
#include "world/actors/action.h"

namespace qm {

enum ActorAiType : uint32_t {
    AI_UNSET = 0,
    AI_SIMPLE = 1,
};

struct Sprite {
    std::string name;
    std::string path;                 // PATH, "" until given
    std::string tile;                 // TILE: a tileset's static tile (a sheet's cell), or ""
    PropertySite pathSite;            // where PATH or TILE was written
    IntPair dimensions;               // DIMENSIONS: the frame size
    uint32_t direction = 0;           // the direction the image faces
    IntPair center;                   // CENTER; half the image's size when not given
    std::vector<IntRect> hitboxes;    // HITBOX lines, in order
    std::vector<IntRect> hurtboxes;   // HURTBOX lines, in order
    IntRect collisionBox;             // COLLISIONBOX
    int32_t frame = kUnspecifiedSize; // in the sprite store, once completed
};

struct NamedSequence {
    std::string name;
    SequenceHandle sequence = animationSequenceCreate(); // elements name sprites
};

struct Control {
    std::string name;
    std::vector<uint32_t> buttons;       // INPUT: one game-button bit per step, in order
    std::string actionName;              // ACTION, "" until given
    PropertySite actionSite;             // where ACTION was written
    uint32_t direction = 0;              // SET_DIRECTION, 0 for none
    int32_t actionIndex = kUnsetInteger; // resolved against the actions
};

// Releasing an actor releases its sprite store and its metadata table.
struct ActorObject {
    ActorObject() = default;
    ActorObject(const ActorObject&) = delete;
    ActorObject& operator=(const ActorObject&) = delete;

    std::string name;
    NamedRecords<Sprite> sprites;
    NamedRecords<NamedSequence> animations;
    NamedRecords<Action> actions;
    std::vector<uint32_t> actionTypes; // ActionType by action number, once completed
    uint32_t aiType = AI_UNSET;
    NamedRecords<Control> controls;
    RegistryRef metadata;                    // the METADATA table, empty while none
    CountedRef hitScript;                    // HIT_SCRIPT: the compiled chunk, empty while none
    std::unique_ptr<TextureSet> spriteStore; // frame i: sprite number i, once completed
};

// Reads an INPUT value: steps separated by ">", each exactly one game button.
std::vector<uint32_t> readButtonSequence(const char* text);

// The ACTOR OBJECT entry of the handler table.
extern const ObjectHandlers kActorObjectHandlers;

} // namespace qm
