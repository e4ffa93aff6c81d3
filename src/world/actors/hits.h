#pragma once
// Hurt boxes meeting hit boxes among the actor instances of one map, once all of them have
// moved in an update.
//
// Only a body (body.h) can be hurt, by its current sprite's HURTBOX lines; the hitting
// instance may be any other instance of the map whose current sprite has HITBOX lines.
// Boxes are placed at the instances' pixel positions, end-exclusive. An overlap is new in
// the update a pair starts to overlap: then the hurt body's JUST_RECEIVED_DAMAGE is set
// (its next motion step clears it, so conditions and scripts see it for one update) and
// its actor's HIT_SCRIPT runs once, with "self" the hurt instance and the hitting instance
// as its argument (`...`). A pair that stays overlapping is not new again until it has
// parted. Scripts run after every pair of the map was looked at; an instance a script
// released is skipped.
#include <vector>

namespace qm {

struct ActorInstance;

void hitsUpdate(const std::vector<ActorInstance*>& instances);

} // namespace qm
