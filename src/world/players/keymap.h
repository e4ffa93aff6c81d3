#pragma once
// Keymaps: keyboard keys (with SHIFT, ALT and CTRL) and mouse inputs bound to the fourteen
// bindable game buttons and to script functions (signals).
//
// Invariants:
//  - A button has two bindings, a keyboard (or mouse) key and a pad key, so one keymap can
//    drive a button from the keyboard and from a pad alike.
//  - A key code is bound at most once in a keymap: as the key of one button or as one
//    signal. Binding a key that is bound already first removes its old binding; binding a
//    button that has a key replaces that key. Both are overwrite warnings: fatal in
//    definition files, ignored by script writes, which then move the key.
//  - Signals keep the order in which they were bound. Each holds a counted function
//    reference; unbinding, clearing and destroying the keymap release it (destroying only
//    while the Lua state is usable: once it is closing, the references die with it).
//  - parent names the KEYMAP object to inherit from until keymapFinish resolves it. Only
//    the anonymous keymaps of players and menus inherit; inheriting never overrides what the
//    keymap binds itself.
//
// Lines of a keymap block: "KEY: BUTTON" binds a key to a button, "KEY: anything else" to a
// script function (a Lua chunk, or a function handed over by a script), a bare keymap name
// inherits, and METADATA (named KEYMAP objects only) is the object's metadata.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "defs/keys.h"
#include "defs/object_handlers.h"
#include "defs/property_site.h"
#include "script/element.h"
#include "script/registry_ref.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct ElementType;
struct InputSnapshot;
struct PixelRect;

// LEFT, RIGHT, UP, DOWN, A, B, C, X, Y, Z, SELECT1 to SELECT4: the buttons a key can drive.
// FORWARD and BACKWARD follow from an actor's facing and are never bound.
constexpr int kKeymapButtons = 14;
// Binding positions: the keyboard keys of the buttons, then their pad keys.
constexpr int kKeymapBindings = 2 * kKeymapButtons;

struct KeymapSignal {
    KeyCode key;  // keyboard or mouse code
    int function; // counted registry reference of the function it calls
};

struct Keymap {
    Keymap() = default;
    ~Keymap(); // releases the signals' references while the Lua state is usable
    Keymap(const Keymap&) = delete;
    Keymap& operator=(const Keymap&) = delete;

    std::optional<std::string> name;    // the KEYMAP object's name; none for players and menus
    std::optional<std::string> parent;  // KEYMAP object to inherit from, until finished
    PropertySite parentSite;            // where the parent was named (no file from a script)
    KeyCode buttons[kKeymapBindings]{}; // by binding position: the key, 0 when unbound
    std::vector<KeymapSignal> signals;  // in binding order
    size_t nextSignal = 0;              // while the signals are walked: the next one's index
    RegistryRef metadata;               // the METADATA table, empty while none
};

// Reads one keymap line whose key is at depth. Script writes read the line they build
// inside a frame that ignores overwrites.
void keymapRead(Keymap& keymap, PropertyPath& path, uint32_t depth);

// Inherits the bindings of the parent KEYMAP object, if one is named (the recoverable error
// "Failed to find keymap with name %s" when there is none), and forgets the parent's name.
void keymapFinish(Keymap& keymap);

// With replace: the destination binds exactly the source's buttons and signals (function
// references shared). Without (inheriting): each source binding is added only where the
// destination binds neither its key nor, for a button, the button.
void keymapCopy(Keymap& destination, const Keymap& source, bool replace);

// Binding and unbinding, with the overwrite rules above. bindSignal takes over function.
void keymapBindButton(Keymap& keymap, KeyCode key, int button);
void keymapBindSignal(Keymap& keymap, KeyCode key, int function);
// Removes the key's binding (button or signal); false when it had none.
bool keymapUnbind(Keymap& keymap, KeyCode key);
// Releases every signal and unbinds every button.
void keymapClear(Keymap& keymap);

// The button the key drives, or -1; its binding position, or -1; the signal index of the
// key, or -1.
int keymapButtonOf(const Keymap& keymap, KeyCode key);
int keymapBindingOf(const Keymap& keymap, KeyCode key);
int keymapSignalOf(const Keymap& keymap, KeyCode key);

// Which pad a keymap's pad keys read: a player's own (1 and up), none, or every pad (menus).
constexpr int kNoPad = 0;
constexpr int kEveryPad = -1;

// Runs the signals whose input happened this frame, in binding order. A keyboard signal
// fires on a key-down of this frame (auto-repeats included) with the same modifiers and
// consumes it. A mouse signal fires only with a region (window pixels) that holds the
// mouse, when its mouse event happened; it consumes the event and gets the mouse x and y.
// A signal may rebind this keymap's keys: every signal still bound when its turn comes
// fires, and one bound during the walk gets its turn too. The caller sets "self". A pad key
// reads the slot of pad (kNoPad: never fires; kEveryPad: the first pad pressed).
void keymapSignals(Keymap& keymap, InputSnapshot& input, const PixelRect* region, int pad);

// The buttons this keymap drives this frame, added to pressed and held: a fresh key-down
// (not an auto-repeat) with the binding's modifiers presses its button and is consumed, so
// only the first reader gets it; a key still held with those modifiers holds it. A pad key
// reads the slot of pad (1 and up; kNoPad reads none).
void keymapReadButtons(const Keymap& keymap, InputSnapshot& input, int pad, uint32_t& pressed,
                       uint32_t& held);

// The OBJECT KEYMAP entry of the object handlers.
extern const ObjectHandlers kKeymapObjectHandlers;

// The "keymap" element: reading a key name yields the bound button's name, the bound
// function or nil; writing one binds a button name, a function or code text, and nil
// unbinds; pairs lists the buttons in button order, then the signals, by key text;
// keymap:Change(element) takes over a KEYMAP object's bindings. Its owner caches it in ref
// and makes it stale when the keymap goes away (staleCachedElement).
extern const ElementType kKeymapType;
void pushKeymap(lua_State* L, CachedElement& ref, Keymap& keymap);

} // namespace qm
