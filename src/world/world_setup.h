#pragma once
// What the game world adds to the engine at start-up: the handlers of KEYMAP and MAP
// objects and of the GAME, CAMERA and MENU instance groups, the placement of actor
// instances, the container handlers of map instances and player definitions, the reader of
// a game's PLAYERS, and the game and map-stage kinds of the stage stack.
namespace qm {

void registerWorld();

} // namespace qm
