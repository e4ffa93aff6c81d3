#pragma once
// Appearance values carry a priority beside them that decides whether a value inherited
// from the level above may replace them: unset, derived from a whole-border value,
// inherited, or given explicitly by a definition or a script. Inheritance replaces a value
// whose priority is below kInheritanceLimit.
//
// ElementRef is the registry reference of a cached script handle inside a record that is
// copied with its owner: a copy starts without a handle, because a handle shows exactly
// one record.
#include <cstdint>

#include "defs/color.h"
#include "script/element.h"

namespace qm {

enum AppearancePriority : uint8_t {
    PRIORITY_UNSET = 0,
    PRIORITY_DERIVED = 2,
    PRIORITY_INHERITED = 4,
    PRIORITY_EXPLICIT = 8,
};
constexpr uint8_t kInheritanceLimit = 5;

inline bool takesInherited(uint8_t priority) {
    return priority < kInheritanceLimit;
}

// A color and its priority.
struct PrioritizedColor {
    Color color;          // unset while its flag is clear
    uint8_t priority = 0; // AppearancePriority
};

// The color used while the item is selected (active) and the one used otherwise.
struct ColorPair {
    PrioritizedColor active;
    PrioritizedColor inactive;
};

// The cached handle of an appearance; a copied appearance makes its own.
struct ElementRef {
    Uncopied<CachedElement> ref; // empty until the handle is first pushed
};

} // namespace qm
