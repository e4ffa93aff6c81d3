/*
 * Tracks the connected game controllers in a PadSet and turns their SDL events into pad inputs in
 * the frame's InputSnapshot. padsStartup starts SDL's controller subsystem and loads the optional
 * mapping file. Device events then open or close pads, each numbered with the lowest free number.
 * Button and axis events update a pad's raw state, from which a 16-bit mask of inputs down is
 * derived; rising bits become fresh presses at the slots padSlot gives. padsRevalidateHeld later
 * clears held slots whose input is no longer down, and padsShutdown closes every pad before
 * quitting the subsystem.
 */
#include "app/pads.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/text_lines.h"
#include "platform/platform.h"

namespace qm {
namespace {

// The pad input each SDL controller button drives.
struct ButtonInput {
    SDL_GameControllerButton button;
    int input; // PadButton
};

// SDL buttons missing from this table, such as the stick clicks, drive no pad input.
constexpr ButtonInput kButtonInputs[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
    {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_BUTTON_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_BUTTON_LB},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_BUTTON_RB},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
};

// The pad input an axis drives past the threshold, on its negative and positive side (-1:
// none).
struct AxisInput {
    SDL_GameControllerAxis axis;
    int negative;
    int positive;
};

// Triggers rest at zero and only rise, so they have no negative input; the right stick drives
// nothing.
constexpr AxisInput kAxisInputs[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, PAD_BUTTON_LEFT, PAD_BUTTON_RIGHT},
    {SDL_CONTROLLER_AXIS_LEFTY, PAD_BUTTON_UP, PAD_BUTTON_DOWN},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1, PAD_BUTTON_LT},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -1, PAD_BUTTON_RT},
};

// input must be 0 to 15 for its bit to fit the 16-bit mask.
uint16_t bit(int input) {
    return static_cast<uint16_t>(1u << input);
}

Pad* padWithId(PadSet& pads, SDL_JoystickID id) {
    for (Pad& pad : pads.connected)
        if (pad.id == id) return &pad;
    return nullptr;
}

// With pads 1 and 3 connected this returns 2; it returns 0 once all kMaxPads numbers are taken.
int lowestFreeNumber(const PadSet& pads) {
    for (int number = 1; number <= kMaxPads; ++number)
        if (!padNumbered(pads, number)) return number;
    return 0;
}

// For an added event, deviceIndex is a device index, not an instance id. A device already tracked,
// a full set or a failed open is ignored, so a device reported twice is never opened twice.
void addPad(PadSet& pads, int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (padWithId(pads, SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    int number = lowestFreeNumber(pads);
    if (number == 0) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    Pad pad;
    pad.controller = controller;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    pad.number = number;
    pads.connected.push_back(pad);
}

// For a removed event the id is the joystick instance id. The other pads keep their numbers, and
// the freed number goes to the next pad added.
void removePad(PadSet& pads, SDL_JoystickID id) {
    auto gone = std::find_if(pads.connected.begin(), pads.connected.end(),
                             [id](const Pad& pad) { return pad.id == id; });
    if (gone == pads.connected.end()) return;
    SDL_GameControllerClose(gone->controller);
    pads.connected.erase(gone);
}

// Every input that went down with this change is a fresh press of the pad's slot.
void updateInputs(Pad& pad, InputSnapshot& input) {
    uint16_t down = padInputsDown(pad.buttons, pad.axes);
    // Only rising edges count: with down 0b0110 and pad.down 0b0010, pressed is 0b0100. Releases
    // are not cleared here; padsRevalidateHeld does that.
    uint16_t pressed = down & static_cast<uint16_t>(~pad.down);
    pad.down = down;
    for (int button = 0; button < kPadButtonCount; ++button) {
        if (!(pressed & bit(button))) continue;
        int slot = padSlot(pad.number, button);
        // The press is marked in both pressed and held, and both arrays are flagged non-empty.
        input.pressed.slots[slot] = KEY_DOWN | KEY_FRESH;
        input.held.slots[slot] = KEY_DOWN | KEY_FRESH;
        input.pressed.empty = false;
        input.held.empty = false;
    }
}

// A mapping for another platform is no mistake of the line: SDL would not use it here.
bool forOtherPlatform(const std::string& line) {
    static const std::string kField = "platform:";
    size_t at = line.find(kField);
    if (at == std::string::npos) return false;
    at += kField.size();
    size_t end = line.find(',', at);
    // With no comma after the field, npos as the length takes the rest of the line as the platform
    // name. A line with no field counts as this platform's.
    return line.substr(at, end == std::string::npos ? end : end - at) != SDL_GetPlatform();
}

} // namespace

// buttons is indexed by SDL button number and axes by SDL axis number. The comparisons are strict,
// so a value equal to the threshold is not down. For example, LEFTY below minus the threshold sets
// UP.
uint16_t padInputsDown(uint32_t buttons, const int16_t* axes) {
    uint16_t down = 0;
    for (const ButtonInput& entry : kButtonInputs)
        if (buttons & (1u << entry.button)) down |= bit(entry.input);
    for (const AxisInput& entry : kAxisInputs) {
        int value = axes[entry.axis];
        if (entry.negative >= 0 && value < -kPadAxisThreshold) down |= bit(entry.negative);
        if (entry.positive >= 0 && value > kPadAxisThreshold) down |= bit(entry.positive);
    }
    return down;
}

const Pad* padNumbered(const PadSet& pads, int number) {
    for (const Pad& pad : pads.connected)
        if (pad.number == number) return &pad;
    return nullptr;
}

// Lines for other platforms are skipped silently; a line SDL rejects only produces a warning of
// the form "name,line: error".
void padsAddMappings(const std::string& text, const std::string& name) {
    forEachContentLine(text, [&](unsigned number, const std::string& line) {
        if (forOtherPlatform(line)) return;
        if (SDL_GameControllerAddMapping(line.c_str()) < 0)
            std::fprintf(stderr, "warning: %s,%u: %s\n", name.c_str(), number, SDL_GetError());
    });
}

void padsStartup(PadSet& pads, const std::string& contentDirectory) {
    // Without the subsystem the engine runs without pads; subsystem stays false, so shutdown will
    // not quit it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "warning: no gamepads: %s\n", SDL_GetError());
        return;
    }
    pads.subsystem = true;
    std::string path = contentDirectory + kPadMappingFile;
    if (!platform::isRegularFile(path)) return;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // The file's own name, not the full path, labels any warnings.
    padsAddMappings(text.str(), kPadMappingFile);
}

void padsShutdown(PadSet& pads) {
    for (Pad& pad : pads.connected)
        SDL_GameControllerClose(pad.controller);
    pads.connected.clear();
    // A second call finds nothing to close and does not quit the subsystem again.
    if (pads.subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    pads.subsystem = false;
}

// Every controller event type returns true, even for an unknown pad or an out-of-range button or
// axis, telling the caller the event is consumed; any other type returns false.
bool padsApplyEvent(PadSet& pads, InputSnapshot& input, const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        addPad(pads, event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        removePad(pads, event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (Pad* pad = padWithId(pads, event.cbutton.which)) {
            // A button number of 32 or more cannot fit the 32-bit mask.
            if (event.cbutton.button >= 32) return true;
            uint32_t mask = 1u << event.cbutton.button;
            pad->buttons =
                event.type == SDL_CONTROLLERBUTTONDOWN ? pad->buttons | mask : pad->buttons & ~mask;
            updateInputs(*pad, input);
        }
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (Pad* pad = padWithId(pads, event.caxis.which)) {
            if (event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return true;
            pad->axes[event.caxis.axis] = event.caxis.value;
            updateInputs(*pad, input);
        }
        return true;
    default:
        return false;
    }
}

// A held pad slot survives only if a pad with that number is still connected and still has that
// input down. For example, unplugging pad 2 while A is held clears its slot. The return value says
// whether any pad slot is still held.
bool padsRevalidateHeld(const PadSet& pads, KeyArray& held) {
    bool anyLeft = false;
    for (int number = 1; number <= kMaxPads; ++number) {
        const Pad* pad = padNumbered(pads, number);
        for (int button = 0; button < kPadButtonCount; ++button) {
            uint8_t& value = held.slots[padSlot(number, button)];
            if (value == 0) continue;
            if (pad && (pad->down & bit(button))) {
                anyLeft = true;
            } else {
                value = 0;
            }
        }
    }
    return anyLeft;
}

} // namespace qm
