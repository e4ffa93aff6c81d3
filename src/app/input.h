#pragma once
// Filling the per-frame input snapshot (defs/key_slots.h) from SDL.
//
// Rebuilt at the start of every frame from SDL's events and the keyboard, modifier and
// mouse state (read through an InputProvider, so injected input behaves like real input).
#include <SDL.h>

#include <cstdint>

#include "stage/input_snapshot.h"

namespace qm {

struct InputProvider;
struct PadSet;

// SDL key code filling each slot; the three modifier slots also accept keyForSlotAlt().
SDL_Keycode keyForSlot(int slot);
SDL_Keycode keyForSlotAlt(int slot);
// The slot a key code fills, or -1 for keys the engine ignores.
int slotForKey(SDL_Keycode key);
// The KEY_SHIFT/KEY_ALT/KEY_CTRL bits of an SDL modifier mask.
uint8_t modifierBits(uint16_t sdlModifiers);

// At start-up: both key arrays empty, no text input wanted, no typed text; stops SDL's
// text input if it is active.
void inputReset(InputSnapshot& input);

// First thing in every frame: rebuilds the snapshot and drains SDL's event queue, the pads'
// events included (app/pads.h). SDL_QUIT calls onQuit (the frame loop queues a close-all
// request there).
void inputTakeSnapshot(InputSnapshot& input, PadSet& pads, InputProvider& provider,
                       void (*onQuit)());

// Applies one polled event to the snapshot (the event-draining part of the snapshot).
void inputApplyEvent(InputSnapshot& input, PadSet& pads, const SDL_Event& event, void (*onQuit)());

} // namespace qm
