/*
 * Drives SDL virtual joysticks that present themselves as game controllers, one per pad number,
 * held open in VirtualPads::plugged. virtualPadApply carries out one step: adding attaches and
 * opens a device with every controller axis and button, removing closes and detaches it, and
 * button or axis steps set its inputs, which SDL then reports like a real pad's. A failed step
 * returns false with SDL's error text set. The destructor unplugs whatever is still plugged.
 */
#include "app/virtual_pads.h"

#include "core/name_table.h"
#include "defs/key_slots.h"

namespace qm {
namespace {

// Script names of the controller axes, turned into SDL axis numbers by virtualPadAxis.
constexpr NamedValue<int> kAxes[] = {
    {"LEFTX", SDL_CONTROLLER_AXIS_LEFTX},    {"LEFTY", SDL_CONTROLLER_AXIS_LEFTY},
    {"RIGHTX", SDL_CONTROLLER_AXIS_RIGHTX},  {"RIGHTY", SDL_CONTROLLER_AXIS_RIGHTY},
    {"LT", SDL_CONTROLLER_AXIS_TRIGGERLEFT}, {"RT", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

// The virtual device's button of each pad button; the triggers are axes.
constexpr int kButtonOfPadButton[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    -1,
    -1,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
};

constexpr int16_t kAxisMin = -32768;
constexpr int16_t kAxisMax = 32767;

// Detaching takes a device index, but an open joystick only gives its instance id, so the current
// indexes are scanned for that id; -1 when none matches.
int deviceIndexOf(SDL_Joystick* joystick) {
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == id) return index;
    return -1;
}

void unplug(SDL_Joystick* joystick) {
    int index = deviceIndexOf(joystick);
    SDL_JoystickClose(joystick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
}

bool plug(VirtualPads& pads, int number) {
    // Each number holds at most one device; a second add of the same number is refused.
    if (pads.plugged.count(number)) {
        SDL_SetError("Pad %d is plugged in already", number);
        return false;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return false;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    // An attached device that cannot be opened is detached again, so no device is left without an
    // entry in plugged.
    if (!joystick) {
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    pads.plugged[number] = joystick;
    return true;
}

bool press(SDL_Joystick* joystick, int padButton, bool down) {
    // Triggers are axes, pushed to an end: down sets the axis to kAxisMax, up to kAxisMin.
    if (padButton == PAD_BUTTON_LT || padButton == PAD_BUTTON_RT) {
        int axis = padButton == PAD_BUTTON_LT ? SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                              : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        return SDL_JoystickSetVirtualAxis(joystick, axis, down ? kAxisMax : kAxisMin) == 0;
    }
    return SDL_JoystickSetVirtualButton(joystick, kButtonOfPadButton[padButton],
                                        down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

} // namespace

VirtualPads::~VirtualPads() {
    virtualPadsUnplugAll(*this);
}

void virtualPadsUnplugAll(VirtualPads& pads) {
    // Entries are cleared only after the loop, so the map is not changed while it is walked.
    for (auto& [number, joystick] : pads.plugged)
        unplug(joystick);
    pads.plugged.clear();
}

int virtualPadAxis(const char* name) {
    const int* axis = findNamed(kAxes, name);
    return axis ? *axis : -1;
}

bool virtualPadApply(VirtualPads& pads, const VirtualPadStep& step) {
    if (step.action == VPAD_ADD) return plug(pads, step.number);
    // Every action other than adding needs the number already plugged.
    auto at = pads.plugged.find(step.number);
    if (at == pads.plugged.end()) {
        SDL_SetError("Pad %d is not plugged in", step.number);
        return false;
    }
    switch (step.action) {
    case VPAD_REMOVE:
        unplug(at->second);
        pads.plugged.erase(at);
        return true;
    case VPAD_BUTTON:
        return press(at->second, step.control, step.value != 0);
    case VPAD_AXIS:
        // The raw value goes straight to the axis, narrowed to int16_t, SDL's axis range.
        return SDL_JoystickSetVirtualAxis(at->second, step.control,
                                          static_cast<int16_t>(step.value)) == 0;
    default:
        return false;
    }
}

} // namespace qm
