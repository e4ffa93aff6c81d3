/*
 * Builds the per-frame InputSnapshot. inputTakeSnapshot clears last frame's pressed keys and mouse
 * events and rereads modifiers and mouse from the provider. It drops held slots no longer backed
 * by a down key, then steps text input and drains SDL's queue through inputApplyEvent, where the
 * pads may claim each event first. Slots run from digits at slot 0, through letters from
 * SLOT_LETTER_A, to named keys from SLOT_LEFT in kNamedSlotKeys order. A slot's byte combines
 * KEY_DOWN, KEY_FRESH for a non-repeat press, and modifierBits of the event.
 */
#include "app/input.h"

#include <cstring>

#include "app/input_provider.h"
#include "app/pads.h"

namespace qm {
namespace {

constexpr SDL_Keycode kNamedSlotKeys[] = {
    SDLK_LEFT,  SDLK_RIGHT,  SDLK_UP,        SDLK_DOWN,   SDLK_RETURN,
    SDLK_SPACE, SDLK_TAB,    SDLK_BACKSPACE, SDLK_DELETE, SDLK_HOME,
    SDLK_END,   SDLK_ESCAPE, SDLK_LCTRL,     SDLK_LALT,   SDLK_LSHIFT,
};
// The named table must cover every slot from SLOT_LEFT to the end, so adding a slot without its
// key fails to compile.
static_assert(SLOT_LEFT + sizeof kNamedSlotKeys / sizeof *kNamedSlotKeys == kKeySlotCount);

// A key with no scan code, or one past the provider's array, counts as up.
bool keyIsDown(const uint8_t* state, int count, SDL_Keycode key) {
    SDL_Scancode code = SDL_GetScancodeFromKey(key);
    return code != SDL_SCANCODE_UNKNOWN && code < count && state[code] != 0;
}

// A held key stays held only while it is physically down with the modifiers it went
// down with; a change of modifiers drops it until the next key-down (or auto-repeat). A
// held pad slot only while its input is down.
void revalidateHeldKeys(InputSnapshot& input, const PadSet& pads, const InputProvider& provider) {
    // The empty flag lets a frame with nothing held skip the keyboard read entirely.
    if (input.held.empty) return;
    int count = 0;
    const uint8_t* state = provider.keyboardState(&count);
    bool anyLeft = false;
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        uint8_t& value = input.held.slots[slot];
        if (value == 0) continue;
        bool down =
            keyIsDown(state, count, keyForSlot(slot)) ||
            (keyForSlotAlt(slot) != SDLK_UNKNOWN && keyIsDown(state, count, keyForSlotAlt(slot)));
        // Only bits from the third upward are compared, on both sides; any difference there, or
        // the key being up, clears the slot.
        if (down && (value >> 2) == (input.modifiers >> 2)) {
            anyLeft = true;
        } else {
            value = 0;
        }
    }
    // Held pad slots can keep the held array non-empty on their own. The flag is only ever set
    // here, never cleared.
    if (padsRevalidateHeld(pads, input.held)) anyLeft = true;
    if (!anyLeft) input.held.empty = true;
}

// Text input starts one frame after a frame that wanted it and stops one frame after a
// frame that no longer did.
void stepTextInput(InputSnapshot& input) {
    // A frame that sets TEXT_WANTED_NOW starts SDL text input at the next snapshot. Resetting to
    // TEXT_WANTED_BEFORE or 0 means the flag must be set again in every frame that still wants
    // text.
    bool before = input.textInput & TEXT_WANTED_BEFORE;
    bool now = input.textInput & TEXT_WANTED_NOW;
    if (!before && now) SDL_StartTextInput();
    if (before && !now) SDL_StopTextInput();
    input.textInput = now ? TEXT_WANTED_BEFORE : 0;
}

void applyKeyDown(InputSnapshot& input, const SDL_KeyboardEvent& key) {
    int slot = slotForKey(key.keysym.sym);
    if (slot < 0) return;
    // Auto-repeat lacks KEY_FRESH, so a new press can be told from a repeat; pressed and held get
    // the same byte.
    uint8_t value = key.repeat ? KEY_DOWN : KEY_DOWN | KEY_FRESH;
    value |= modifierBits(key.keysym.mod);
    input.pressed.slots[slot] = value;
    input.held.slots[slot] = value;
    input.pressed.empty = false;
    input.held.empty = false;
}

void applyMouseButton(InputSnapshot& input, const SDL_MouseButtonEvent& button, bool down) {
    // Other buttons are ignored. The bits accumulate, so a press and a release in one frame both
    // show.
    if (button.button == SDL_BUTTON_LEFT)
        input.mouseEvents |= down ? MOUSE_LEFT_PRESSED : MOUSE_LEFT_RELEASED;
    else if (button.button == SDL_BUTTON_RIGHT)
        input.mouseEvents |= down ? MOUSE_RIGHT_PRESSED : MOUSE_RIGHT_RELEASED;
}

} // namespace

SDL_Keycode keyForSlot(int slot) {
    if (slot < 0 || slot >= kKeySlotCount) return SDLK_UNKNOWN;
    // SDL's digit and letter key codes are contiguous ASCII, so slot arithmetic maps straight onto
    // them.
    if (slot < SLOT_LETTER_A) return SDLK_0 + slot;
    if (slot < SLOT_LEFT) return SDLK_a + (slot - SLOT_LETTER_A);
    return kNamedSlotKeys[slot - SLOT_LEFT];
}

SDL_Keycode keyForSlotAlt(int slot) {
    switch (slot) {
    case SLOT_CTRL:
        return SDLK_RCTRL;
    case SLOT_ALT:
        return SDLK_RALT;
    case SLOT_SHIFT:
        return SDLK_RSHIFT;
    default:
        return SDLK_UNKNOWN;
    }
}

// Right-hand CTRL, ALT and SHIFT land in the same slots as the left-hand keys, through
// keyForSlotAlt.
int slotForKey(SDL_Keycode key) {
    if (key >= SDLK_0 && key <= SDLK_9) return SLOT_DIGIT_0 + (key - SDLK_0);
    if (key >= SDLK_a && key <= SDLK_z) return SLOT_LETTER_A + (key - SDLK_a);
    for (int slot = SLOT_LEFT; slot < kKeySlotCount; ++slot)
        if (key == keyForSlot(slot) || key == keyForSlotAlt(slot)) return slot;
    return -1;
}

uint8_t modifierBits(uint16_t sdlModifiers) {
    uint8_t bits = 0;
    // SDL's KMOD_SHIFT, KMOD_ALT and KMOD_CTRL each cover both the left and right keys.
    if (sdlModifiers & KMOD_SHIFT) bits |= KEY_SHIFT;
    if (sdlModifiers & KMOD_ALT) bits |= KEY_ALT;
    if (sdlModifiers & KMOD_CTRL) bits |= KEY_CTRL;
    return bits;
}

void inputReset(InputSnapshot& input) {
    input.pressed.clear();
    input.held.clear();
    input.textInput = 0;
    input.typedText.clear();
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

void inputApplyEvent(InputSnapshot& input, PadSet& pads, const SDL_Event& event, void (*onQuit)()) {
    // Events the pads claim never reach the key, text or mouse handling below.
    if (padsApplyEvent(pads, input, event)) return;
    switch (event.type) {
    case SDL_QUIT:
        if (onQuit) onQuit();
        break;
    case SDL_KEYDOWN:
        applyKeyDown(input, event.key);
        break;
    case SDL_TEXTINPUT:
        // Accumulates across every text event drained in the frame; it is cleared at the start of
        // each snapshot.
        input.typedText += event.text.text;
        break;
    case SDL_MOUSEMOTION:
        input.mouseEvents |= MOUSE_MOVED;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        applyMouseButton(input, event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    default:
        break;
    }
}

void inputTakeSnapshot(InputSnapshot& input, PadSet& pads, InputProvider& provider,
                       void (*onQuit)()) {
    // State is read before the queue is drained, so a change drained in this frame shows in the
    // next snapshot. The pressed array is cleared only when something was pressed.
    input.inputAllowed = true;
    provider.mouseState(&input.mouseX, &input.mouseY);
    input.mouseEvents = 0;
    if (!input.pressed.empty) input.pressed.clear();
    input.modifiers = modifierBits(provider.modifierState());
    revalidateHeldKeys(input, pads, provider);
    stepTextInput(input);
    input.typedText.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The provider observes each event before it is applied, so injected key and mouse state
        // track the drained events.
        provider.observe(event);
        inputApplyEvent(input, pads, event, onQuit);
    }
}

} // namespace qm
