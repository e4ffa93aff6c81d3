#pragma once
// Motion of actor instances in 1/60 pixel: modifiers shaping acceleration, velocity and
// position, and the integration step of every update.
//
// Positions, velocities and accelerations are 32-bit and wrap on overflow, as the
// integration is not checked. The pixel position is always the position divided by 60,
// truncated toward zero, after the last motion step.
//
// Horizontal modifiers are written for an actor facing right: facing LEFT mirrors them,
// negating the value and swapping the sense of MAX and MIN, so that "MAX HORIZONTAL
// VELOCITY 300" bounds the speed in the facing direction either way.
#include <cstdint>

#include "world/actors/action.h"

namespace qm {

struct ActorInstance;
struct BodyWorld;

constexpr int32_t kSubpixelsPerPixel = 60;

// Whether the condition holds for the instance; an unset condition always does.
bool conditionHolds(const Condition& condition, const ActorInstance& instance);

// Applies the lists of set whose MotionQuantity bits are in quantities (position, then
// velocity, then acceleration), each in order, each modifier whose condition holds.
void motionApply(const MotionSet& set, uint32_t quantities, ActorInstance& instance);

// The motion step of one update, after the action state machine. With a world, bodies
// take its gravity and collide with its cells, and every instance keeps to its movement
// limits (body.h); without one, nothing but the modifiers moves the instance.
void motionUpdate(ActorInstance& instance, const BodyWorld* world = nullptr);

// Pixel position from the position, truncated toward zero.
void refreshPixelPosition(ActorInstance& instance);

} // namespace qm
