#pragma once
// Gamepads: SDL's game controllers, numbered as players see them and read into the input
// snapshot's pad slots (defs/key_slots.h).
//
// Invariants:
//  - A connected pad has a number from 1 to kMaxPads, the lowest not held by another
//    connected pad when it arrived, so a pad plugged in again first gets its number back.
//    A pad arriving while every number is taken is not opened.
//  - A pad's inputs are derived from the controller events drained so far: a button is
//    down from its button-down to its button-up; a d-pad direction is down while the d-pad
//    or the left stick past its dead zone points that way; a trigger while past half way.
//    An input going down is a fresh press of its slot (in PressedKeys and HeldKeys); one
//    that stays down presses nothing more, so a held stick does not repeat.
//  - A held pad slot stays held while its input is down, whatever the keyboard's
//    modifiers; the next snapshot drops it once the input is up or the pad is gone.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stage/input_snapshot.h"

namespace qm {

// How far a stick or trigger must go (beyond it, either way for a stick) to count.
constexpr int kPadAxisThreshold = 16384;

struct Pad {
    SDL_GameController* controller = nullptr; // open while connected
    SDL_JoystickID id = -1;                   // SDL's instance id of the device
    int number = 0;                           // 1 to kMaxPads
    uint32_t buttons = 0;                     // SDL controller buttons down, one bit each
    int16_t axes[SDL_CONTROLLER_AXIS_MAX]{};  // last value of each axis
    uint16_t down = 0;                        // the PadButton inputs down, one bit each
};

struct PadSet {
    bool subsystem = false;     // the game controller subsystem was started
    std::vector<Pad> connected; // in order of arrival
};

// The mapping file read at start-up, in the content directory.
constexpr const char* kPadMappingFile = "common/gamecontrollerdb.txt";

// Start-up: the game controller subsystem (a failure is one warning, and no pads), then
// the mappings of kPadMappingFile under contentDirectory when it exists (one warning per
// line SDL cannot read). Connected pads arrive as device events, in the first frame.
void padsStartup(PadSet& pads, const std::string& contentDirectory);
// Closes every pad and the subsystem.
void padsShutdown(PadSet& pads);

// Reads one mapping file's text: lines for other platforms, blank lines and comments are
// skipped; each other line SDL refuses is the warning "warning: FILE,LINE: REASON".
void padsAddMappings(const std::string& text, const std::string& name);

// Applies a controller event (device added or removed, button, axis); false for any other
// event.
bool padsApplyEvent(PadSet& pads, InputSnapshot& input, const SDL_Event& event);

// Drops the held pad slots whose input is no longer down (or whose pad is gone); true when
// a pad slot is still held.
bool padsRevalidateHeld(const PadSet& pads, KeyArray& held);

// The pad of a number, or null.
const Pad* padNumbered(const PadSet& pads, int number);

// The PadButton inputs down for the given controller buttons and axes.
uint16_t padInputsDown(uint32_t buttons, const int16_t* axes);

} // namespace qm
