#pragma once
// What the game world adds to the engine at start-up: the map instances' container
// handlers, the container handlers and script elements of players and keymaps, the actors'
// update and drawing, and the game and map-stage kinds of the stage stack.
namespace qm {

void registerWorld();

} // namespace qm
