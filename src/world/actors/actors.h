#pragma once
// What a map does with each of its actor instances once its controllers' buttons are read:
// one update (actions, then motion) and drawing its current sprite frame. Maps reach both
// through the world's actor hooks, which the world fills in at start-up.
//
// An instance is drawn with the frame its newest action shows, its top-left corner at its
// pixel position in the map; an instance with no running action cannot be drawn, which
// is fatal ("No active actions").
namespace qm {

struct ActorInstance;
struct BodyWorld;

// world: what the instance's map applies to bodies (body.h), or null for nothing.
void actorUpdate(ActorInstance& instance, const BodyWorld* world);
void actorDraw(ActorInstance& instance);

} // namespace qm
