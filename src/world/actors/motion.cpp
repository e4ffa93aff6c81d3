/*
 * Integrates one update of an instance's motion, in a fixed order. The DURING acceleration
 * modifiers run first, then velocity gains the acceleration, an airborne body gains gravity, the
 * DURING velocity modifiers run, position gains the velocity and the DURING position modifiers
 * run. Last, the body is resolved against the world and the pixel position is refreshed. Every
 * stage edits the instance in place, so each one sees the results of those before it. Gravity
 * comes before the velocity modifiers so that they can cap a fall.
 */
#include "world/actors/motion.h"

#include "core/error.h"
#include "defs/direction.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/body.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "8429CDFA32E106A";

// Additions wrap like the 32-bit registers the units were designed for.
int32_t wrappingAdd(int32_t a, int32_t b) {
    // The sum goes through unsigned arithmetic to wrap without signed overflow; INT32_MAX + 1
    // gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrappingNegate(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

void addPair(IntPair& target, const IntPair& amount) {
    target.x = wrappingAdd(target.x, amount.x);
    target.y = wrappingAdd(target.y, amount.y);
}

void applyModifier(const MotionModifier& modifier, IntPair& pair, bool mirrored) {
    // Only horizontal modifiers are ever mirrored.
    int32_t& target = modifier.horizontal ? pair.x : pair.y;
    const bool mirror = modifier.horizontal && mirrored;
    const int32_t v = mirror ? wrappingNegate(modifier.value) : modifier.value;
    switch (modifier.operation) {
    case MOTION_CONST:
        target = v;
        break;
    case MOTION_INCREMENT:
        target = wrappingAdd(target, v);
        break;
    case MOTION_DECREMENT:
        target = wrappingAdd(target, wrappingNegate(v));
        break;
    case MOTION_MAX:
        // When mirrored, the negated value acts as a lower bound. Example: MAX 300 facing left
        // makes v -300, so a target of -400 becomes -300, which caps leftward speed at 300.
        if (mirror ? target < v : target > v) target = v;
        break;
    case MOTION_MIN:
        if (mirror ? target > v : target < v) target = v;
        break;
    default:
        // An operation outside the five known ones is fatal.
        FATAL_BARE();
    }
}

void applyList(const std::vector<MotionModifier>& list, IntPair& pair, ActorInstance& instance) {
    const bool mirrored = instance.facing == DIRECTION_LEFT;
    for (const MotionModifier& modifier : list) {
        if (conditionHolds(modifier.condition, instance)) applyModifier(modifier, pair, mirrored);
    }
}

// The DURING modifiers of one quantity for every running action, oldest first, so that
// the newest action has the last word.
void applyDuring(ActorInstance& instance, MotionQuantity quantity) {
    const ActorObject& actor = *instance.parent;
    // Slots are walked from count-1 down to 0, so the modifiers of slot 0 apply last and override
    // the rest.
    for (int32_t k = instance.actions.count - 1; k >= 0; --k) {
        const Action& action =
            actor.actions.at(static_cast<std::size_t>(instance.actions.slots[k].action));
        motionApply(action.during, quantity, instance);
    }
}

} // namespace

bool conditionHolds(const Condition& condition, const ActorInstance& instance) {
    if (condition.kind == CONDITION_UNSET) return true;
    return evaluateCondition(condition, instance.stateFlags, instance.facing);
}

void motionApply(const MotionSet& set, uint32_t quantities, ActorInstance& instance) {
    if (quantities & MOTION_POSITION) applyList(set.position, instance.position, instance);
    if (quantities & MOTION_VELOCITY) applyList(set.velocity, instance.velocity, instance);
    if (quantities & MOTION_ACCELERATION)
        applyList(set.acceleration, instance.acceleration, instance);
}

void motionUpdate(ActorInstance& instance, const BodyWorld* world) {
    // A box exists only with a world; without one there is no gravity, no liquid slowing and no
    // resolution.
    const IntRect* box = world ? bodyBox(instance) : nullptr;
    applyDuring(instance, MOTION_ACCELERATION);
    addPair(instance.velocity, instance.acceleration);
    // ON_GROUND still holds the flags of the previous update here.
    if (box && !(instance.stateFlags & STATE_ON_GROUND))
        instance.velocity.y = wrappingAdd(instance.velocity.y, world->gravity);
    applyDuring(instance, MOTION_VELOCITY);
    // Liquid is tested where the box stands before the move.
    const bool slowed = box && bodyInLiquid(instance, *box, world->solidity);
    // start is captured before the position step, so the sweep covers the whole move, including
    // the position modifiers.
    const IntPair start = instance.position;
    addPair(instance.position, instance.velocity);
    applyDuring(instance, MOTION_POSITION);
    // Resolution runs even when the box is null, so that the movement limits still apply by
    // position.
    if (world) bodyResolve(instance, box, start, slowed, *world);
    refreshPixelPosition(instance);
}

void refreshPixelPosition(ActorInstance& instance) {
    // Integer division truncates toward zero: -61 gives -1, not -2.
    instance.pixel.x = instance.position.x / kSubpixelsPerPixel;
    instance.pixel.y = instance.position.y / kSubpixelsPerPixel;
}

} // namespace qm
