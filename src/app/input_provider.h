#pragma once
// Where the input snapshot reads the keyboard, modifier and mouse state from.
//
// The real provider asks SDL. Events pushed with SDL_PushEvent never reach SDL's own
// keyboard, modifier or mouse state, so injected input uses InjectedInput instead, which
// builds that state from the events as the snapshot drains them, just as SDL updates its
// state while pumping events: a key is down from its key-down to its key-up, the
// modifiers are the SHIFT, CTRL and ALT keys down, and the mouse is where the last motion
// put it. Like real input, a change drained in one frame is seen by the next snapshot.
#include <SDL.h>

#include <array>
#include <cstdint>

namespace qm {

struct InputProvider {
    virtual ~InputProvider() = default;
    virtual const uint8_t* keyboardState(int* count) const = 0; // indexed by scan code
    virtual uint16_t modifierState() const = 0;                 // SDL KMOD_* bits
    virtual void mouseState(int* x, int* y) const = 0;          // window pixels
    virtual void observe(const SDL_Event&) {}                   // each drained event
};

struct SdlInput final : InputProvider {
    const uint8_t* keyboardState(int* count) const override;
    uint16_t modifierState() const override;
    void mouseState(int* x, int* y) const override;
};

struct InjectedInput final : InputProvider {
    const uint8_t* keyboardState(int* count) const override;
    uint16_t modifierState() const override;
    void mouseState(int* x, int* y) const override;

    void observe(const SDL_Event& event) override { record(event); }
    void record(const SDL_Event& event);

  private:
    std::array<uint8_t, SDL_NUM_SCANCODES> keys_{}; // 1 = down
    int mouseX_ = 0;
    int mouseY_ = 0;
};

} // namespace qm
