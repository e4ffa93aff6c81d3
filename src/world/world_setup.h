#pragma once
// What the game world adds to the engine at start-up: the map instances' container
// handlers, and the game and map-stage kinds of the stage stack.
namespace qm {

void registerWorld();

} // namespace qm
