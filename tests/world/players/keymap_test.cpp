/*
 * Tests for keymaps, which bind keys to game buttons and to Lua signal functions. Keymaps are read
 * from KEYMAP objects and from menus, then merged with a parent or copied. Signals are fired and
 * buttons read from the frame's input snapshot, and each press that is used is consumed. The Lua
 * "keymap" element supports indexing, assignment, pairs and Change. The fixture parses KEYMAP
 * objects only while its handlers are registered, and each test that calls expose ends with
 * dropHandle.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "app/input.h"
#include "defs/buttons.h"
#include "defs/keys.h"
#include "defs/object_handlers.h"
#include "defs/objects_fixture.h"
#include "gfx/screen.h"
#include "menu/menu_definition.h"
#include "script/element.h"
#include "script/refs.h"
#include "stage/stage_kind.h"
#include "world/players/keymap.h"

namespace qm::test {
namespace {

// Keymaps read from KEYMAP objects with the engine's own Lua state running.
class KeymapTest : public ObjectsTest {
  protected:
    // The keymap handlers are registered so that read() can parse KEYMAP objects, and the snapshot
    // is cleared so that no key-down from an earlier test is still pending.
    void SetUp() override {
        ObjectsTest::SetUp();
        registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_KEYMAP, &kKeymapObjectHandlers);
        frameInput() = InputSnapshot{};
    }
    // The handlers are set back to nullptr only after the base teardown, so later fixtures no
    // longer parse KEYMAP objects.
    void TearDown() override {
        frameInput() = InputSnapshot{};
        ObjectsTest::TearDown();
        registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_KEYMAP, nullptr);
    }
    Keymap& keymap(const char* name) { return definition<Keymap>(name); }
    static KeyCode key(const char* text) { return parseKey(text); }
    // A key-down of this frame in the input snapshot.
    static void press(const char* text, bool fresh = true) {
        // The slot byte holds KEY_DOWN, KEY_FRESH for a new press, and bits 13 to 15 of the code
        // moved to bits 2 to 4, so SHIFT+Z writes Z's slot with other bits than plain Z.
        KeyCode code = parseKey(text);
        auto value =
            static_cast<uint8_t>(KEY_DOWN | (fresh ? KEY_FRESH : 0) | ((code >> 13 & 7) << 2));
        InputSnapshot& input = frameInput();
        input.pressed.slots[code & KEYCODE_KEY_MASK] = value;
        input.held.slots[code & KEYCODE_KEY_MASK] = value;
        // Both empty flags are cleared so that the snapshot does not claim to hold no input.
        input.pressed.empty = input.held.empty = false;
    }
    // The raw slot byte: 0 once a signal or button reader has consumed the press.
    static uint8_t pressedSlot(const char* text) {
        return frameInput().pressed.slots[parseKey(text) & KEYCODE_KEY_MASK];
    }
    // Pushes a "keymap" element of the keymap into the global k.
    void expose(Keymap& keymap) {
        // The element is cached in handle_, which dropHandle later marks stale.
        pushKeymap(L, handle_, keymap);
        lua_setglobal(L, "k");
    }
    void dropHandle() { staleCachedElement(L, handle_); }

    CachedElement handle_;
};

// Key lines with a button name become button bindings, and key lines with code become signals: Z
// counts its hits and LPRESS stores its two arguments. METADATA is a property, not a key.
constexpr const char* kPad = "KEYMAP OBJECT\n"
                             "[PAD]\n"
                             "    LEFT: LEFT\n"
                             "    D: GB_RIGHT\n"
                             "    SHIFT+A: SELECT1\n"
                             "    CTRL ALT SPACE: A\n"
                             "    Z: hits = (hits or 0) + 1\n"
                             "    LPRESS: mx, my = ...\n"
                             "    METADATA:\n"
                             "        author: me\n";

// The array index is the button: 0 LEFT, 1 GB_RIGHT, 4 A, 10 SELECT1. The CTRL ALT SPACE binding
// is checked against a literal code, and the signals keep the order of their lines.
TEST_F(KeymapTest, LinesBindKeysToButtonsAndCodeToSignalsInOrder) {
    ASSERT_EQ(read(kPad), std::nullopt);
    Keymap& pad = keymap("PAD");
    EXPECT_EQ(pad.name, "PAD");
    EXPECT_EQ(pad.buttons[0], key("LEFT"));
    EXPECT_EQ(pad.buttons[1], key("D"));
    EXPECT_EQ(pad.buttons[10], key("SHIFT+A"));
    EXPECT_EQ(pad.buttons[4], 0x40000000u | 0x4000u | 0x8000u | 41u);
    ASSERT_EQ(pad.signals.size(), 2u);
    EXPECT_EQ(pad.signals[0].key, key("Z"));
    EXPECT_EQ(pad.signals[1].key, 0x80020000u);
    EXPECT_FALSE(pad.metadata.empty());
}

struct DefinitionCase {
    const char* name;
    const char* text;
    const char* report;
};

// Each text is read alone; read() returns the report naming the file, the line and the object. A
// bare line that names no key is taken as a parent, which a named keymap may not have, while a
// bare key name is a missing property.
TEST_F(KeymapTest, DefinitionMistakesAreReportedWithTheirLine) {
    const DefinitionCase cases[] = {
        {"inheriting", "KEYMAP OBJECT\n[K]\n    A: B\n    OTHER_KEYS\n",
         "t.txt,4: K: Keymap K cannot inherit\n"},
        {"a key that is no key", "KEYMAP OBJECT\n[K]\n    SHIFT+Q+W: A\n",
         "t.txt,3: K: Failed to interpret SHIFT+Q+W as signal\n"},
        {"a pad button with a modifier", "KEYMAP OBJECT\n[K]\n    SHIFT+PAD_A: A\n",
         "t.txt,3: K: Failed to interpret SHIFT+PAD_A as signal\n"},
        {"an unknown pad button", "KEYMAP OBJECT\n[K]\n    PAD_Z: A\n",
         "t.txt,3: K: Failed to interpret PAD_Z as signal\n"},
        {"a pad button bound twice", "KEYMAP OBJECT\n[K]\n    PAD_A: A\n    PAD_A: B\n",
         "t.txt,4: K: Overwriting existing value\n"},
        {"a button given two pad keys",
         "KEYMAP OBJECT\n[K]\n    Z: A\n    PAD_A: A\n    PAD_B: A\n",
         "t.txt,5: K: Overwriting existing value\n"},
        {"a virtual button", "KEYMAP OBJECT\n[K]\n    A: FORWARD\n",
         "t.txt,3: K: Virtual game buttons such as FORWARD are not allowed in keymaps\n"},
        {"several buttons", "KEYMAP OBJECT\n[K]\n    A: B + C\n",
         "t.txt,3: K: Parsed button combination in undesired context\n"},
        {"a key without value", "KEYMAP OBJECT\n[K]\n    A\n", "t.txt,3: K: Missing property\n"},
        {"a key bound twice", "KEYMAP OBJECT\n[K]\n    A: LEFT\n    A: RIGHT\n",
         "t.txt,4: K: Overwriting existing value\n"},
        {"a button given two keys", "KEYMAP OBJECT\n[K]\n    A: LEFT\n    B: LEFT\n",
         "t.txt,4: K: Overwriting existing value\n"},
        {"a signal key bound again", "KEYMAP OBJECT\n[K]\n    A: x = 1\n    A: LEFT\n",
         "t.txt,4: K: Overwriting existing value\n"},
        {"a button key given code", "KEYMAP OBJECT\n[K]\n    A: LEFT\n    A: x = 1\n",
         "t.txt,4: K: Overwriting existing value\n"},
        {"a signal key given other code", "KEYMAP OBJECT\n[K]\n    A: x = 1\n    A: x = 2\n",
         "t.txt,4: K: Overwriting existing value\n"},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text), c.report);
    }
}

// keymapFinish copies a parent binding only when both its key and its button are still free in the
// child. PAD's SELECT1 is taken, while its LEFT key (button 0 has J) and its D key (held by button
// 5) are skipped.
TEST_F(KeymapTest, InheritingKeepsOwnBindingsAndTakesOnlyFreeKeysAndButtons) {
    ASSERT_EQ(read(kPad), std::nullopt);
    const Keymap& pad = keymap("PAD");
    // PAD is registered before keymapFinish looks it up by name.
    registerRead();
    Keymap own;
    own.buttons[0] = key("J"); // LEFT has a key of its own: PAD's LEFT key is not taken
    own.buttons[5] = key("D"); // D is bound here: PAD's RIGHT stays unbound
    own.parent = "PAD";
    keymapFinish(own);
    EXPECT_FALSE(own.parent);
    EXPECT_EQ(own.buttons[0], key("J"));
    EXPECT_EQ(own.buttons[1], 0u);
    EXPECT_EQ(own.buttons[5], key("D"));
    EXPECT_EQ(own.buttons[10], key("SHIFT+A"));
    ASSERT_EQ(own.signals.size(), 2u);
    // An inherited signal shares the parent's function reference.
    EXPECT_EQ(own.signals[0].function, pad.signals[0].function);
}

TEST_F(KeymapTest, AMissingParentIsRecoverable) {
    Keymap own;
    own.parent = "NOWHERE";
    // The error is raised inside a frame, and tryFrame returns its class.
    int cls = tryFrame(0, nullptr, [&] { keymapFinish(own); });
    EXPECT_EQ(cls, ERROR_RECOVERABLE);
    EXPECT_STREQ(latestMessage(), "Failed to find keymap with name NOWHERE");
}

// With replace set to true, the copy's own button 3 and its Q signal are dropped, and only PAD's
// bindings remain, with the signals in PAD's order.
TEST_F(KeymapTest, CopyingWithReplaceTakesExactlyTheSourceBindings) {
    ASSERT_EQ(read(kPad), std::nullopt);
    Keymap copy;
    copy.buttons[3] = key("S");
    run("f = function() end");
    lua_getglobal(L, "f");
    // A reference is taken to f while it is on the stack; then it is popped.
    keymapBindSignal(copy, key("Q"), refTake(L, -1));
    lua_pop(L, 1);
    keymapCopy(copy, keymap("PAD"), true);
    for (int button = 0; button < kKeymapButtons; ++button)
        EXPECT_EQ(copy.buttons[button], keymap("PAD").buttons[button]) << button;
    ASSERT_EQ(copy.signals.size(), 2u);
    EXPECT_EQ(copy.signals[1].key, key("LPRESS"));
}

// The first call fires Z and zeroes its slot, so the second call in the same frame adds nothing:
// hits is 1 after two calls.
TEST_F(KeymapTest, SignalsFireOnEveryKeyDownWithTheirModifiersAndConsumeIt) {
    ASSERT_EQ(read(kPad), std::nullopt);
    Keymap& pad = keymap("PAD");
    press("Z");
    keymapSignals(pad, frameInput(), nullptr, kNoPad);
    EXPECT_EQ(pressedSlot("Z"), 0);
    keymapSignals(pad, frameInput(), nullptr, kNoPad);
    EXPECT_EQ(global("hits"), "1");
    press("Z", false); // an auto-repeat fires too
    keymapSignals(pad, frameInput(), nullptr, kNoPad);
    EXPECT_EQ(global("hits"), "2");
    // SHIFT+Z writes other modifier bits into Z's slot, so the plain Z signal neither matches nor
    // consumes it.
    press("SHIFT+Z"); // other modifiers: not this signal, and not consumed
    keymapSignals(pad, frameInput(), nullptr, kNoPad);
    EXPECT_EQ(global("hits"), "2");
    EXPECT_NE(pressedSlot("Z"), 0);
}

// W unbinds Q, which has fired, and itself while the signals are walked: E still fires.
TEST_F(KeymapTest, SignalsUnbindingThemselvesOrEarlierOnesSkipNoOther) {
    // Q runs first and sets log to "q". W then removes Q and itself through the exposed element
    // while the list is walked, and E still runs, giving "qwe".
    ASSERT_EQ(read("KEYMAP OBJECT\n[WALK]\n"
                   "    Q: log = (log or '') .. 'q'\n"
                   "    W: log = log .. 'w' k.Q = nil k.W = nil\n"
                   "    E: log = log .. 'e'\n"),
              std::nullopt);
    Keymap& walk = keymap("WALK");
    expose(walk);
    for (const char* text : {"Q", "W", "E"})
        press(text);
    keymapSignals(walk, frameInput(), nullptr, kNoPad);
    EXPECT_EQ(global("log"), "qwe");
    ASSERT_EQ(walk.signals.size(), 1u);
    EXPECT_EQ(walk.signals[0].key, key("E"));
    dropHandle();
}

// LPRESS fires only when a region is given and holds the mouse point. There is no region in the
// first call, and elsewhere starts at x 31. around, 1 by 1 at (30,40), holds it.
TEST_F(KeymapTest, MouseSignalsNeedARegionHoldingTheMouse) {
    ASSERT_EQ(read(kPad), std::nullopt);
    Keymap& pad = keymap("PAD");
    InputSnapshot& input = frameInput();
    input.mouseX = 30;
    input.mouseY = 40;
    input.mouseEvents = MOUSE_LEFT_PRESSED | MOUSE_MOVED;
    PixelRect elsewhere{31, 0, 100, 100};
    PixelRect around{30, 40, 1, 1};
    keymapSignals(pad, input, nullptr, kNoPad);
    keymapSignals(pad, input, &elsewhere, kNoPad);
    EXPECT_EQ(global("mx"), "nil");
    keymapSignals(pad, input, &around, kNoPad);
    EXPECT_EQ(global("mx"), "30");
    EXPECT_EQ(global("my"), "40");
    // The fired press is cleared from mouseEvents, and MOUSE_MOVED is kept.
    EXPECT_EQ(input.mouseEvents, uint32_t{MOUSE_MOVED});
}

// A fresh SHIFT+A sets SELECT1 in pressed and held, and its slot is consumed. The repeated D only
// sets RIGHT in held and leaves its slot.
TEST_F(KeymapTest, ButtonsArePressedOnlyByFreshKeyDownsAndHeldWhileDown) {
    ASSERT_EQ(read(kPad), std::nullopt);
    Keymap& pad = keymap("PAD");
    press("SHIFT+A");
    press("D", false);
    uint32_t pressed = 0;
    uint32_t held = 0;
    keymapReadButtons(pad, frameInput(), kNoPad, pressed, held);
    EXPECT_EQ(pressed, uint32_t{BUTTON_SELECT1});
    EXPECT_EQ(held, uint32_t{BUTTON_SELECT1 | BUTTON_RIGHT});
    EXPECT_EQ(pressedSlot("A"), 0);
    EXPECT_NE(pressedSlot("D"), 0);
}

// A pad key names the button; the reader says whose pad: a player reads its own pad's slot,
// a menu every pad's, and a keymap without a pad none.
TEST_F(KeymapTest, PadKeysReadTheSlotsOfTheGivenPad) {
    // PAD_A and Z both drive button A: one pad key and one keyboard key on the same button.
    ASSERT_EQ(read("KEYMAP OBJECT\n[PADS]\n"
                   "    PAD_A: A\n"
                   "    Z: A\n"
                   "    PAD_LEFT: LEFT\n"
                   "    PAD_START: starts = (starts or 0) + 1\n"),
              std::nullopt);
    Keymap& pads = keymap("PADS");
    InputSnapshot& input = frameInput();
    auto setSlot = [&](int pad, int button, uint8_t pressed, uint8_t held) {
        input.pressed.slots[padSlot(pad, button)] = pressed;
        input.held.slots[padSlot(pad, button)] = held;
        input.pressed.empty = input.held.empty = false;
    };
    // Pad 2 has A newly pressed and LEFT held without a press this frame.
    setSlot(2, PAD_BUTTON_A, KEY_DOWN | KEY_FRESH, KEY_DOWN | KEY_FRESH);
    setSlot(2, PAD_BUTTON_LEFT, 0, KEY_DOWN | KEY_FRESH);
    struct {
        int pad;
        uint32_t pressed;
        uint32_t held;
    } const cases[] = {
        {kNoPad, 0, 0},
        {1, 0, 0},
        {3, 0, 0},
        {kMaxPads, 0, 0},
        {2, BUTTON_A, BUTTON_A | BUTTON_LEFT},
        {2, 0, BUTTON_A | BUTTON_LEFT}, // the press was taken by the first reader
    };
    // Pads other than 2, kNoPad and kMaxPads read nothing. Pad 2's first read takes the A press,
    // so the second read still sees A and LEFT as held but sees no press.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad);
        uint32_t pressed = 0, held = 0;
        keymapReadButtons(pads, input, c.pad, pressed, held);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(held, c.held);
    }
    // The keyboard key of the same button still drives it, whatever the pad.
    press("Z");
    // Z is a keyboard key, so it gives BUTTON_A even when pad 1, which has nothing set, is read.
    uint32_t pressed = 0, held = 0;
    keymapReadButtons(pads, input, 1, pressed, held);
    EXPECT_EQ(pressed, uint32_t{BUTTON_A});
    expose(pads);
    run("keys = {} for key, value in pairs(k) do keys[table.getn(keys) + 1] = key .. '=' .. "
        "tostring(value) end listed = table.concat(keys, ' ')");
    // Keyboard keys in button order, then pad keys in button order, then the signals.
    const std::string order = "Z=A PAD_LEFT=LEFT PAD_A=A PAD_START=function";
    EXPECT_EQ(global("listed").substr(0, order.size()), order);
    dropHandle();
    setSlot(3, PAD_BUTTON_START, KEY_DOWN | KEY_FRESH, KEY_DOWN | KEY_FRESH);
    // START is pressed on pad 3, so signals read for no pad or for pads 1 and 2 do not fire.
    for (int pad : {kNoPad, 1, 2})
        keymapSignals(pads, input, nullptr, pad);
    EXPECT_EQ(global("starts"), "nil");
    // kEveryPad fires the signal for pad 3 and consumes that slot, so a later read of pad 3 finds
    // nothing.
    keymapSignals(pads, input, nullptr, kEveryPad);
    EXPECT_EQ(global("starts"), "1");
    EXPECT_EQ(input.pressed.slots[padSlot(3, PAD_BUTTON_START)], 0);
    keymapSignals(pads, input, nullptr, 3);
    EXPECT_EQ(global("starts"), "1");
}

// Reading gives the button's name for a button key and a function for a signal key. An unbound
// key, a string that is not a key, and a name with a zero byte inside all give nil without an
// error. Change is a method.
TEST_F(KeymapTest, ScriptsReadBindingsByKeyName) {
    ASSERT_EQ(read(kPad), std::nullopt);
    expose(keymap("PAD"));
    run("a = k['SHIFT+A'] left = k.LEFT z = type(k.Z) none = k.B bad = k['A+B']"
        " change = type(k.Change) zero = k['LEFT\\0x']");
    EXPECT_EQ(global("a"), "SELECT1");
    EXPECT_EQ(global("left"), "LEFT");
    EXPECT_EQ(global("z"), "function");
    EXPECT_EQ(global("none"), "nil");
    EXPECT_EQ(global("bad"), "nil");
    EXPECT_EQ(global("change"), "function");
    EXPECT_EQ(global("zero"), "nil"); // a zero byte inside: no key's name
    dropHandle();
}

// Assigning a button name moves that button's key: LEFT's key goes from button 0 to B (5), then D
// goes from RIGHT (1) to LEFT (0), leaving 1 empty. Unlike lines in an object, this raises no
// overwrite error.
TEST_F(KeymapTest, ScriptWritesMoveKeysAndReplaceButtonsWithoutOverwriteErrors) {
    ASSERT_EQ(read(kPad), std::nullopt);
    Keymap& pad = keymap("PAD");
    expose(pad);
    run("k.LEFT = 'B'"  // bound to LEFT: moves to B
        " k.D = 'LEFT'" // RIGHT's key moves to LEFT
        " k.Q = function() q = true end"
        " k.Z = nil"
        " k['CTRL+X'] = 'went = 1'");
    EXPECT_EQ(pad.buttons[0], key("D"));
    EXPECT_EQ(pad.buttons[1], 0u);
    EXPECT_EQ(pad.buttons[5], key("LEFT"));
    // Removing Z moves LPRESS to the front, and Q and CTRL+X are added at the end in the order
    // they were written. A string of code becomes a signal.
    ASSERT_EQ(pad.signals.size(), 3u);
    EXPECT_EQ(pad.signals[0].key, key("LPRESS"));
    EXPECT_EQ(pad.signals[1].key, key("Q"));
    EXPECT_EQ(pad.signals[2].key, key("CTRL+X"));
    press("Q");
    press("CTRL+X");
    keymapSignals(pad, frameInput(), nullptr, kNoPad);
    EXPECT_EQ(global("q"), "true");
    EXPECT_EQ(global("went"), "1");
    dropHandle();
}

TEST_F(KeymapTest, ScriptWriteMistakesAreScriptErrors) {
    ASSERT_EQ(read(kPad), std::nullopt);
    expose(keymap("PAD"));
    struct Case {
        const char* statement;
        const char* message;
    };
    const Case cases[] = {
        {"k.A = 1", "bad argument #3 to '__newindex' (string or function expected, got number)"},
        {"k.A = true",
         "bad argument #3 to '__newindex' (string or function expected, got boolean)"},
        {"k['Q+W'] = 'LEFT'", "Failed to interpret Q+W as signal"},
        {"k['Q+W'] = nil", "Failed to interpret Q+W as signal"},
        {"k['Z\\0x'] = nil", "Failed to interpret Z as signal"},
        {"k.A = 'GB_BACKWARD'",
         "Virtual game buttons such as GB_BACKWARD are not allowed in keymaps"},
        {"k.A = 'x ='", "[string \"x =\"]:1: unexpected symbol near '<eof>'"},
    };
    // Each mistake is raised as a Lua error that pcall catches. Text after a zero byte is cut off
    // in the message, which names only Z.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        run(std::string("ok, e = pcall(function() ") + c.statement + " end)");
        EXPECT_EQ(global("ok"), "false");
        EXPECT_EQ(error("e"), c.message);
    }
    dropHandle();
}

// Keyboard keys come in button order, then the signals; the pad keys of the PADS test came between
// them. Each pairs step also checks the key it was given.
TEST_F(KeymapTest, PairsListsButtonsInButtonOrderThenSignals) {
    ASSERT_EQ(read(kPad), std::nullopt);
    expose(keymap("PAD"));
    run("out = {} for key, value in pairs(k) do"
        " out[#out + 1] = key .. '=' .. (type(value) == 'string' and value or type(value)) end"
        " listed = table.concat(out, ' ')");
    EXPECT_EQ(global("listed"),
              "LEFT=LEFT D=RIGHT CTRL+ALT+SPACE=A SHIFT+A=SELECT1 Z=function LPRESS=function");
    struct Case {
        const char* key;
        const char* message;
    };
    const Case cases[] = {
        {"'A+B'", "bad argument #2 to '?' (Invalid key - not a signal)"},
        {"'LEFT\\0x'", "bad argument #2 to '?' (Invalid key - not a signal)"},
        {"'B'", "bad argument #2 to '?' (Invalid key - not in keymap)"},
        {"3", "bad argument #2 to '?' (string or nil expected, got number)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        run(std::string("step = pairs(k) ok, e = pcall(step, k, ") + c.key + ")");
        EXPECT_EQ(global("ok"), "false");
        EXPECT_EQ(error("e"), c.message);
    }
    dropHandle();
}

// Change takes a KEYMAP object from SearchObjects and replaces every binding: M on button 9 is
// cleared, and OTHER's X lands on UP (2). A name given as a string is rejected.
TEST_F(KeymapTest, ChangeTakesOverTheBindingsOfAKeymapObject) {
    ASSERT_EQ(read(std::string(kPad) + "[OTHER]\n    X: UP\n"), std::nullopt);
    registerRead();
    Keymap own;
    own.buttons[9] = key("M");
    expose(own);
    run("k:Change(SearchObjects('OTHER', 'KEYMAP'))"
        " ok, e = pcall(k.Change, k, 'OTHER')");
    EXPECT_EQ(own.buttons[9], 0u);
    EXPECT_EQ(own.buttons[2], key("X"));
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(error("e"), "bad argument #2 to '?' (keymap object expected, got string)");
    dropHandle();
}

// A menu's keymap has no name. Its bare PAD line is a parent, merged when the menu is complete and
// then cleared. Because the menu binds LEFT to DOWN, PAD's LEFT binding is not taken and button 0
// stays empty.
TEST_F(KeymapTest, MenusReadAnAnonymousKeymapThatInheritsWhenTheMenuIsComplete) {
    ASSERT_EQ(read(kPad), std::nullopt);
    registerRead();
    ASSERT_EQ(read("MENU OBJECT\n[M]\n    KEYMAP:\n        PAD\n        LEFT: DOWN\n"),
              std::nullopt);
    const Keymap* own = definition<MenuDefinition>("M").keymap;
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->name);
    EXPECT_FALSE(own->parent);
    EXPECT_EQ(own->buttons[0], 0u);
    EXPECT_EQ(own->buttons[3], key("LEFT"));
    EXPECT_EQ(own->buttons[10], key("SHIFT+A"));
    EXPECT_EQ(own->signals.size(), 2u);
    // METADATA is read as a key inside a menu's keymap, and a missing parent is reported with both
    // the menu's line and the KEYMAP line.
    EXPECT_EQ(read("MENU OBJECT\n[M]\n    KEYMAP:\n        METADATA: x\n"),
              "t.txt,4: M: Failed to interpret METADATA as signal\n");
    EXPECT_EQ(read("MENU OBJECT\n[M]\n    KEYMAP:\n        NOWHERE\n"),
              "t.txt,2: M: Failed to find keymap with name NOWHERE\n  at t.txt,4: KEYMAP\n");
}

} // namespace
} // namespace qm::test
