#include "world/players/keymap.h"

#include <lua.hpp>

#include <cstring>

#include "core/error.h"
#include "defs/buttons.h"
#include "defs/metadata.h"
#include "defs/property_path.h"
#include "defs/registry.h"
#include "defs/value_messages.h"
#include "defs/words.h"
#include "gfx/screen.h"
#include "script/lua_state.h"
#include "script/refs.h"
#include "script/script_state.h"
#include "stage/input_snapshot.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "8C6207A18A67083";

constexpr uint32_t kVirtualButtons = BUTTON_FORWARD | BUTTON_BACKWARD;
constexpr uint32_t kModifierShift = 13; // KeyCode modifier bits >> 13 = key slot value >> 2

// Function references may be released only while the state is open and not closing.
lua_State* usableLuaState() {
    if (scriptState().shuttingDown) return nullptr;
    return scriptState().lua;
}

bool isKeyboard(KeyCode key) {
    return (key & KEYCODE_KIND_MASK) == KEYCODE_KEYBOARD;
}

bool isMouse(KeyCode key) {
    return (key & KEYCODE_KIND_MASK) == KEYCODE_MOUSE;
}

uint8_t keyModifiers(KeyCode key) {
    return static_cast<uint8_t>((key >> kModifierShift) & 7);
}

// The MouseEvents bit of a mouse code: bit (input index + 1).
uint32_t mouseEventBit(KeyCode key) {
    return uint32_t{1} << ((key >> KEYCODE_MOUSE_SHIFT) & 0x1F);
}

// A slot value's modifier set equals the binding's.
bool sameModifiers(uint8_t slotValue, KeyCode key) {
    return (slotValue >> 2) == keyModifiers(key);
}

// The slot a keyboard code reads for pad (1 and up): a key's own, or that pad's slot of the
// button; -1 for a pad button without a pad to read.
int keySlot(KeyCode key, int pad) {
    int button = padButtonOf(key);
    if (button < 0) return static_cast<int>(key & KEYCODE_KEY_MASK);
    return pad >= 1 && pad <= kMaxPads ? padSlot(pad, button) : -1;
}

// The pressed slot the keyboard code's signal fires on this frame, or null.
uint8_t* firedSlot(KeyCode key, InputSnapshot& input, int pad) {
    if (pad == kEveryPad && padButtonOf(key) >= 0) {
        for (int each = 1; each <= kMaxPads; ++each)
            if (uint8_t* slot = firedSlot(key, input, each)) return slot;
        return nullptr;
    }
    int index = keySlot(key, pad);
    if (index < 0) return nullptr;
    uint8_t& slot = input.pressed.slots[index];
    return slot != 0 && sameModifiers(slot, key) ? &slot : nullptr;
}

// A compiled function that is released again unless a binding takes it over, so that an
// overwrite raised while binding leaks nothing. Exactly one may guard a given reference.
class PendingFunction {
  public:
    explicit PendingFunction(int function) : function_(function) {}
    ~PendingFunction() {
        if (function_ == LUA_NOREF) return;
        if (lua_State* L = usableLuaState()) refRelease(L, function_);
    }
    PendingFunction(const PendingFunction&) = delete;
    PendingFunction& operator=(const PendingFunction&) = delete;
    int get() const { return function_; }
    int release() {
        int function = function_;
        function_ = LUA_NOREF;
        return function;
    }

  private:
    int function_;
};

// A line without a value: the name of a keymap to inherit from, unless it reads as a key,
// whose value is missing then.
bool isBareLine(PropertyPath& path, uint32_t depth) {
    return path.depth() == depth + 1 && path.entry(depth).terminal;
}

void readParent(Keymap& keymap, const char* name) {
    if (keymap.name) FATAL("Keymap %s cannot inherit", keymap.name->c_str());
    if (keymap.parent) warnOverwrite();
    keymap.parent = name;
    keymap.parentSite = currentPropertySite();
}

// A value whose first word names a button binds that one button; several are fatal.
bool namesButton(const char* value) {
    const char* at = value;
    Word first;
    if (!nextWordIn(at, value + std::strlen(value), first)) return false;
    uint32_t bit = 0;
    std::string word(first.begin, first.end);
    return parseGameButton(word.c_str(), bit);
}

void bindValue(Keymap& keymap, KeyCode key, const char* value) {
    if (namesButton(value)) {
        uint32_t bit = 0;
        parseButtonCombination(value, bit, true);
        if (bit & kVirtualButtons)
            RAISE(ERROR_RECOVERABLE, "Virtual game buttons such as %s are not allowed in keymaps",
                  value);
        keymapBindButton(keymap, key, __builtin_ctz(bit));
        return;
    }
    // The binding owns the compiled function from here on, also when it raises (an overwrite
    // warning releases it there, and only there).
    keymapBindSignal(keymap, key, compileScript(luaState(), value));
}

void releaseSignal(const KeymapSignal& signal) {
    if (lua_State* L = usableLuaState()) refRelease(L, signal.function);
}

bool isBound(const Keymap& keymap, KeyCode key) {
    return keymapButtonOf(keymap, key) >= 0 || keymapSignalOf(keymap, key) >= 0;
}

void appendSharedSignals(Keymap& destination, const Keymap& source) {
    lua_State* L = luaState();
    for (const KeymapSignal& signal : source.signals) {
        if (isBound(destination, signal.key)) continue;
        refShare(L, signal.function);
        destination.signals.push_back(signal);
    }
}

bool insideRegion(const InputSnapshot& input, const PixelRect& region) {
    return input.mouseX >= region.x && input.mouseX < region.x + region.w &&
           input.mouseY >= region.y && input.mouseY < region.y + region.h;
}

// Fires one signal when its input happened.
void fireSignal(lua_State* L, const KeymapSignal& signal, InputSnapshot& input,
                const PixelRect* region, int pad) {
    if (isKeyboard(signal.key)) {
        uint8_t* slot = firedSlot(signal.key, input, pad);
        if (!slot) return;
        *slot = 0;
        callFunction(L, signal.function, 0);
        return;
    }
    if (!isMouse(signal.key)) FATAL_BARE();
    uint32_t bit = mouseEventBit(signal.key);
    if (!region || !(input.mouseEvents & bit) || !insideRegion(input, *region)) return;
    input.mouseEvents &= ~bit;
    lua_pushinteger(L, input.mouseX);
    lua_pushinteger(L, input.mouseY);
    callFunction(L, signal.function, 2);
}

} // namespace

Keymap::~Keymap() {
    for (const KeymapSignal& signal : signals)
        releaseSignal(signal);
}

void keymapRead(Keymap& keymap, PropertyPath& path, uint32_t depth) {
    const char* key = propertyKey(path, depth);
    if (keymap.name && std::strcmp(key, "METADATA") == 0) {
        readMetadata(keymap.metadata, path, depth);
        return;
    }
    KeyCode code = parseKey(key);
    if (isBareLine(path, depth) && code == 0) {
        readParent(keymap, key);
        return;
    }
    if (code == 0) {
        failInterpretAs(key, "signal");
        return;
    }
    bindValue(keymap, code, propertyValue(path, depth));
}

void keymapFinish(Keymap& keymap) {
    if (!keymap.parent) return;
    ObjectQuery query;
    query.name = keymap.parent->c_str();
    query.concreteType = CONCRETE_KEYMAP;
    auto* parent = static_cast<const Keymap*>(findObject(query));
    if (!parent) {
        // Finishing a group, the report is the group's and names the line; resolving at a
        // launch, it is the line's.
        const PropertySite& site = keymap.parentSite;
        if (lineContext().empty() && !site.context.empty()) {
            FATAL_AT_SITE(site.context.c_str(), [&] {
                RAISE(ERROR_RECOVERABLE, "Failed to find keymap with name %s", query.name);
            });
        }
        RAISE(ERROR_RECOVERABLE, "Failed to find keymap with name %s%s", query.name,
              siteLine(site).c_str());
    }
    keymapCopy(keymap, *parent, false);
    keymap.parent.reset();
}

void keymapCopy(Keymap& destination, const Keymap& source, bool replace) {
    if (&destination == &source) return;
    if (replace) {
        keymapClear(destination);
        std::memcpy(destination.buttons, source.buttons, sizeof destination.buttons);
    } else {
        for (int position = 0; position < kKeymapBindings; ++position) {
            KeyCode key = source.buttons[position];
            if (key != 0 && destination.buttons[position] == 0 && !isBound(destination, key))
                destination.buttons[position] = key;
        }
    }
    appendSharedSignals(destination, source);
}

void keymapBindButton(Keymap& keymap, KeyCode key, int button) {
    if (button < 0 || button >= kKeymapButtons) FATAL_BARE();
    if (isBound(keymap, key)) {
        warnOverwrite();
        keymapUnbind(keymap, key);
    }
    int position = padButtonOf(key) >= 0 ? kKeymapButtons + button : button;
    if (keymap.buttons[position] != 0) warnOverwrite();
    keymap.buttons[position] = key;
}

void keymapBindSignal(Keymap& keymap, KeyCode key, int function) {
    PendingFunction pending(function);
    if (isBound(keymap, key)) {
        warnOverwrite();
        keymapUnbind(keymap, key);
    }
    keymap.signals.push_back({key, pending.release()});
}

bool keymapUnbind(Keymap& keymap, KeyCode key) {
    int position = keymapBindingOf(keymap, key);
    if (position >= 0) {
        keymap.buttons[position] = 0;
        return true;
    }
    int signal = keymapSignalOf(keymap, key);
    if (signal < 0) return false;
    KeymapSignal removed = keymap.signals[static_cast<size_t>(signal)];
    keymap.signals.erase(keymap.signals.begin() + signal);
    // The signals after it move down one place, and so does the walk's next one.
    if (static_cast<size_t>(signal) < keymap.nextSignal) --keymap.nextSignal;
    releaseSignal(removed);
    return true;
}

void keymapClear(Keymap& keymap) {
    std::vector<KeymapSignal> released;
    released.swap(keymap.signals);
    keymap.nextSignal = 0;
    for (const KeymapSignal& signal : released)
        releaseSignal(signal);
    std::memset(keymap.buttons, 0, sizeof keymap.buttons);
}

int keymapBindingOf(const Keymap& keymap, KeyCode key) {
    for (int position = 0; position < kKeymapBindings; ++position) {
        if (keymap.buttons[position] == key) return position;
    }
    return -1;
}

int keymapButtonOf(const Keymap& keymap, KeyCode key) {
    int position = keymapBindingOf(keymap, key);
    return position < 0 ? -1 : position % kKeymapButtons;
}

int keymapSignalOf(const Keymap& keymap, KeyCode key) {
    for (size_t i = 0; i < keymap.signals.size(); ++i) {
        if (keymap.signals[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

void keymapSignals(Keymap& keymap, InputSnapshot& input, const PixelRect* region, int pad) {
    lua_State* L = luaState();
    // A signal may rebind keys of this keymap: walk by the keymap's own position, which an
    // unbinding moves along with the signals, and copy each signal first (a function that
    // unbinds itself stays on the stack until its call returns).
    for (keymap.nextSignal = 0; keymap.nextSignal < keymap.signals.size();) {
        KeymapSignal signal = keymap.signals[keymap.nextSignal++];
        fireSignal(L, signal, input, region, pad);
    }
}

void keymapReadButtons(const Keymap& keymap, InputSnapshot& input, int pad, uint32_t& pressed,
                       uint32_t& held) {
    for (int position = 0; position < kKeymapBindings; ++position) {
        KeyCode key = keymap.buttons[position];
        if (!isKeyboard(key)) continue;
        int button = position % kKeymapButtons;
        int slot = keySlot(key, pad);
        if (slot < 0) continue;
        uint8_t& down = input.pressed.slots[slot];
        if ((down & KEY_FRESH) && sameModifiers(down, key)) {
            pressed |= uint32_t{1} << button;
            down = 0;
        }
        uint8_t still = input.held.slots[slot];
        if (still != 0 && sameModifiers(still, key)) held |= uint32_t{1} << button;
    }
}

const ObjectHandlers kKeymapObjectHandlers =
    definitionHandlers<Keymap, makeNamed<Keymap>, keymapRead, keymapFinish>();

} // namespace qm
