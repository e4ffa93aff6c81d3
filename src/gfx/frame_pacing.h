#pragma once
// Showing a drawn frame, and bounding how far a GPU driver may run behind the engine.
//
// A GL driver may queue the drawing of many frames and carry it out later in one burst:
// drivers that render into an offscreen surface (or rasterize on the processor) do, since
// no swap ever makes them wait. The engine then sees fast frames followed by one very slow
// frame every few frames, a stutter. After each present the pacer leaves a fence in the
// driver's stream and waits for the fence of the frame two before, so at most two frames
// are in flight: the driver draws while the engine prepares the next frame, and the
// drawing of a frame is paid for within the next two instead of saved up. Renderers without GL sync
// objects (SDL's software renderer among them) present as before.
#include <SDL.h>

namespace qm {

struct FramePacer;

// Prepares pacing for the renderer (its GL context current, as after creating it).
// Returns null when the renderer has no GL sync objects to pace with.
FramePacer* framePacerCreate(SDL_Renderer* renderer);
// Releases the pending fence; before the renderer is destroyed.
void framePacerDestroy(FramePacer* pacer);
// Whether the renderer's frames are paced.
bool framePacerActive(const FramePacer* pacer);

// Presents the frame drawn on the renderer, then waits for the frame two before it.
void presentFrame(SDL_Renderer* renderer, FramePacer* pacer);

} // namespace qm
