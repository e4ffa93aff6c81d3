#pragma once
// The pads of an input script: SDL virtual joysticks that the script plugs in, presses and
// pulls out, so that scripted pad input takes the engine's real path (device events, the
// game controller's mapping, button and axis events).
//
// A virtual pad is a game controller with SDL's positional mapping: its buttons are SDL's
// controller buttons in order, its axes LEFTX, LEFTY, RIGHTX, RIGHTY, LT, RT. Values go to
// the device as given: a stick from -32768 to 32767, a trigger from -32768 (released) to
// 32767 (fully pressed). Like a real pad, the device reports its state when SDL polls it:
// a button pressed and released within one frame is never seen.
//
// The script's number of a pad names its virtual device in the script only; the engine
// numbers the pads that arrive itself (app/pads.h).
#include <SDL.h>

#include <cstdint>
#include <map>

namespace qm {

enum VirtualPadAction : uint8_t {
    VPAD_ADD,
    VPAD_REMOVE,
    VPAD_BUTTON, // control: a PadButton name's index, value: 1 down, 0 up
    VPAD_AXIS,   // control: an SDL_GameControllerAxis, value: the axis value
};

struct VirtualPadStep {
    VirtualPadAction action;
    int number;    // the script's number of the pad
    int control;   // PadButton (VPAD_BUTTON) or SDL_GameControllerAxis (VPAD_AXIS)
    int32_t value; // see VirtualPadAction
};

struct VirtualPads {
    VirtualPads() = default;
    VirtualPads(const VirtualPads&) = delete;
    VirtualPads& operator=(const VirtualPads&) = delete;
    ~VirtualPads(); // pulls out every pad still plugged in (SDL must still be running)

    std::map<int, SDL_Joystick*> plugged; // by the script's number
};

// Carries out a step; false (SDL's error set) when it names a pad that is not plugged in, a
// pad already plugged in, or SDL refuses.
bool virtualPadApply(VirtualPads& pads, const VirtualPadStep& step);

// Pulls out every pad: before SDL's joysticks shut down.
void virtualPadsUnplugAll(VirtualPads& pads);

// The axis of an input-script axis name (LEFTX, LEFTY, RIGHTX, RIGHTY, LT, RT), or -1.
int virtualPadAxis(const char* name);

} // namespace qm
