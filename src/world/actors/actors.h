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

void actorUpdate(ActorInstance& instance);
void actorDraw(ActorInstance& instance);

} // namespace qm
