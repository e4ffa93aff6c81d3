#pragma once
// Animation sequences: an ordered list of named elements, each shown for a number of
// ticks, played by an AnimationState that its owner keeps (a canvas tile, an actor action).
//
// A sequence is read element by element from definitions, then validated once against the
// container its names refer to (the static tiles of a tileset, the sprites of an actor):
// every element gets the position of its name there, and the total duration is computed,
// so that playing never looks a name up and large speeds reduce to one remainder.
//
// Durations are at least 1; kRepeatDuration marks an element shown for ever, which only
// the last element may be, and makes the total kRepeatDuration as well. Totals never
// exceed kRepeatDuration.
//
// Playing: sequenceAdvance moves a state by one update (speed ticks, negative speeds play
// backwards, optionally looping) and returns the value of the element now current;
// sequencePlace jumps to the state's position, as scripts set it.
//
// Lifetime: sequence records are taken from the drawing side's sequence pool (created at
// start-up, destroyed at shutdown) through animationSequenceCreate, so their addresses never
// change while their owner (a tile, an actor's named sequence) holds them.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "defs/property_site.h"

namespace qm {

class PropertyPath;

constexpr int32_t kRepeatDuration = std::numeric_limits<int32_t>::max();
constexpr int32_t kUnresolvedElement = -1; // an element's value before validation

struct AnimationElement {
    std::string name;                   // what it shows: a tile, a sprite, ...
    int32_t value = kUnresolvedElement; // the name's position in the validated container
    int32_t duration = 1;               // ticks, >= 1; kRepeatDuration for REPEAT
    PropertySite site;                  // where it was written (no file from a script)
};

struct AnimationSequence {
    std::vector<AnimationElement> elements; // in definition order
    int32_t total = 0;                      // sum of durations, set by validation
};

// Returns a sequence to the pool it was taken from.
struct SequenceRelease {
    void operator()(AnimationSequence* sequence) const;
};
using SequenceHandle = std::unique_ptr<AnimationSequence, SequenceRelease>;

// An empty sequence taken from the sequence pool.
SequenceHandle animationSequenceCreate();

struct AnimationState {
    double speed = 1.0;    // ticks per update; negative plays backwards
    double elapsed = 0.0;  // ticks spent in the current element
    double position = 0.0; // ticks since the start of the cycle
    double played = 0.0;   // ticks advanced in all, never reset by looping
    int32_t index = 0;     // the current element
};

// A duration value: "REPEAT", or an integer of at least 1 ("Duration not positive").
int32_t interpretDuration(const char* text);
// Appends the element whose name is the key at depth and whose duration is its value.
void readSequenceElement(AnimationSequence& sequence, PropertyPath& path, uint32_t depth);

// The position of the element's name in the container, or kUnresolvedElement when it has
// none. A container with messages of its own may raise them instead, ending them with the
// element's siteLine.
using ElementLookup = int32_t (*)(const void* container, const AnimationElement& element);

// Resolves the elements in order through lookup and computes the total. Fatal: "Empty
// sequence", "Failed to find sequence element %s in given container", "Sequence has
// unreachable elements " (REPEAT before the last element), "Sequence durations too large";
// an element's fault ends with its siteLine, as validation runs when its group is finished.
void validateSequence(AnimationSequence& sequence, const void* container, ElementLookup lookup);

// One update: the value of the element now current, or -1 when a sequence that does not
// loop has run out (the state is then back at its start).
int32_t sequenceAdvance(const AnimationSequence& sequence, AnimationState& state, bool loop);
// Brings the state's position into (0, total] and makes the element at that position
// current, the position counting from 1 for the first tick of the first element.
void sequencePlace(const AnimationSequence& sequence, AnimationState& state);

// What scripts read as "frame": the position raised to the next integer, 1 at position 0.
double animationFrame(const AnimationState& state);

} // namespace qm
