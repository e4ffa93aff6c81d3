#pragma once
// NVar: the type tags of values held by the typed containers, and how a value of each
// tag is destroyed and named.
//
// Every container (TypedArray, linkCon, Dictionary, Arc2) is created for one tag and
// destroys what it holds through nvarDestroy. The containers' own tags and the small
// holder records below have built-in handlers. Records that belong to later modules
// (mints, sprites, animations, actions, map instances, players) register theirs with
// nvarRegister at start-up. A tag outside 1..12, a tag without handlers, and a name
// asked of a tag whose values have none are fatal without message.
#include <cstdint>

namespace qm {

enum NVarTag : int32_t {
    NVar_BOX = 1,          // NVarBox: a holder of a value of another tag
    NVar_LINKCON = 2,      // linkCon
    NVar_TVAR = 3,         // TVar: a named value of another tag
    NVar_MINT = 4,         // menu item; named by its first field
    NVar_BLOCK = 5,        // a plain tracked block
    NVar_ARC2ITEM = 6,     // Arc2Entry
    NVar_SPRITE = 7,       // sprite of an actor definition
    NVar_ANIMATION = 8,    // animation instance
    NVar_ACTION = 9,       // action of an actor
    NVar_PAIR = 10,        // NVarPair: two owned blocks
    NVar_MAPINSTANCE = 11, // map instance of a world; named by its first field
    NVar_PLAYER = 12,      // player
};

constexpr int32_t kNVarTagCount = 12;

struct NVarHandlers {
    void (*destroy)(void* value);           // frees the value and what it owns
    const char* (*name)(const void* value); // null when values of the tag have no name
};

// Installs the handlers of a tag whose record lives outside the core (MINT, SPRITE,
// ANIMATION, ACTION, MAPINSTANCE, PLAYER); {} removes them. Built-in tags are fatal.
void nvarRegister(int32_t tag, NVarHandlers handlers);

void nvarDestroy(int32_t tag, void* value);
// Never null: a value without a name is fatal.
const char* nvarName(int32_t tag, const void* value);

// NVar_BOX: owns the held value.
struct NVarBox {
    int32_t tag; // tag of the held value
    void* value;
};

// NVar_TVAR: lets one dictionary hold values of several tags.
struct TVar {
    char* name;  // owned copy
    int32_t tag; // tag of the wrapped value
    void* value; // owned
};

// NVar_PAIR: two owned blocks; the second always exists.
struct NVarPair {
    void* first;
    void* second;
};

// Copies the name; an empty name is fatal ("Invalid range").
TVar* tvarCreate(const char* name, int32_t tag, void* value);

} // namespace qm
