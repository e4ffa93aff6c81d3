/*
 * SdlInput forwards to SDL's own keyboard, modifier and mouse state. InjectedInput answers from
 * its keys_ array and mouse coordinates, which record() updates from each key and motion event it
 * is given, so scripted input reaches the snapshot by the same path as real input.
 */
#include "app/input_provider.h"

namespace qm {

const uint8_t* SdlInput::keyboardState(int* count) const {
    return SDL_GetKeyboardState(count);
}
uint16_t SdlInput::modifierState() const {
    return static_cast<uint16_t>(SDL_GetModState());
}
void SdlInput::mouseState(int* x, int* y) const {
    SDL_GetMouseState(x, y);
}

const uint8_t* InjectedInput::keyboardState(int* count) const {
    // The count is the whole scan-code array, so every scan code can be looked up.
    if (count) *count = static_cast<int>(keys_.size());
    return keys_.data();
}

// Derives the modifiers only from the six SHIFT, CTRL and ALT keys being down; other SDL modifier
// bits are never set.
uint16_t InjectedInput::modifierState() const {
    struct {
        SDL_Scancode key;
        uint16_t bit;
    } const modifierKeys[] = {
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT}, {SDL_SCANCODE_RSHIFT, KMOD_RSHIFT},
        {SDL_SCANCODE_LCTRL, KMOD_LCTRL},   {SDL_SCANCODE_RCTRL, KMOD_RCTRL},
        {SDL_SCANCODE_LALT, KMOD_LALT},     {SDL_SCANCODE_RALT, KMOD_RALT},
    };
    uint16_t state = 0;
    for (const auto& m : modifierKeys)
        if (keys_[m.key]) state |= m.bit;
    return state;
}

void InjectedInput::mouseState(int* x, int* y) const {
    *x = mouseX_;
    *y = mouseY_;
}

void InjectedInput::record(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key-down stores 1 and key-up 0; a repeated key-down leaves it at 1.
        keys_[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
        break;
    case SDL_MOUSEMOTION:
        mouseX_ = event.motion.x;
        mouseY_ = event.motion.y;
        break;
    default:
        break;
    }
}

} // namespace qm
