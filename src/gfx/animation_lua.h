#pragma once
// The "animation" element: a script's view of one playing AnimationState, made by its
// owner (a canvas tile).
//
// Fields "speed" (a number, ticks per update) and "frame" (read: the position raised to
// the next integer, 1 at the start; written: the new position). After every write the
// owner's change callback runs, so a canvas tile places its animation at once. Any other
// key is "Invalid field". The owner keeps the binding at a stable address, caches the
// element (pushCachedElement with kAnimationType) and marks it stale when the animation
// goes (staleCachedElement); a stale handle raises "Stale animation".
namespace qm {

struct AnimationState;
struct ElementType;

struct AnimationBinding {
    AnimationState* state = nullptr;        // what scripts read and change
    void (*changed)(void* owner) = nullptr; // run after every write
    void* owner = nullptr;                  // handed to changed
};

extern const ElementType kAnimationType;

} // namespace qm
