#pragma once
// The object kinds the engine knows: the handlers of every allowed (abstract, concrete)
// combination, registered into the definition layer before any definition is read.
// Each kind's handlers live with its module; only the application names them all.
namespace qm {

// Registers the handlers of every kind that is built (KEYMAP and MAP, and the GAME, CAMERA
// and MENU instances, have none yet). Registering again is harmless.
void registerObjectKinds();

} // namespace qm
