// A menu's frame: its ACTIVE trigger and scripts, its keymap's signals over the region it
// was drawn in, each mint's mouse, editing keys and triggers, keyboard navigation and
// ESCAPE, and a new lay-out when the window or the bounds changed.
#include <lua.hpp>

#include "defs/script_container.h"
#include "gfx/window.h"
#include "menu/menu_instance.h"
#include "menu/mint.h"
#include "script/binding.h"
#include "script/lua_state.h"
#include "text/text_layout.h"
#include "world/players/keymap.h"

namespace qm {
namespace {

// Pressed slots keep their modifier bits above the low two bits; this is the value for Shift held
// alone.
constexpr uint8_t kShiftAlone = KEY_SHIFT >> 2;

bool pressed(const InputSnapshot& input, int slot, uint8_t modifiers) {
    uint8_t value = input.pressed.slots[slot];
    // Modifiers must match exactly: Shift+Ctrl+Left does not count as Shift+Left.
    return value != 0 && (value >> 2) == modifiers;
}

// Where the menu was drawn in the last frame, in window pixels.
bool drawnRegion(const void* rect, PixelRect& region) {
    for (const DrawFrame& frame : graphicsState().frames.list) {
        if (frame.kind != FRAME_VIEWPORT || frame.rect != rect) continue;
        // The clip edges are turned into x, y, width and height: left 10, right 50 gives a width
        // of 40.
        region = PixelRect{frame.clip.left, frame.clip.top, frame.clip.right - frame.clip.left,
                           frame.clip.bottom - frame.clip.top};
        return true;
    }
    return false;
}

void runKeymap(MenuInstance& menu, InputSnapshot& input) {
    PixelRect region;
    bool drawn = drawnRegion(&menu.bounds, region);
    // A menu not drawn last frame passes no region to keymapSignals.
    keymapSignals(*menu.keymap, input, drawn ? &region : nullptr, kEveryPad);
}

bool canTakePress(const Mint& mint) {
    return mint.type == MINT_BUTTON || mint.type == MINT_INPUT;
}

// The mouse over a button or input: a move selects it, a left release presses it.
void applyMouse(Mint& mint, InputSnapshot& input, bool& select, bool& press) {
    int32_t x = 0, y = 0;
    if (!canTakePress(mint) || !hitTestViewport(&mint.bounds, input.mouseX, input.mouseY, x, y))
        return;
    if (input.mouseEvents & MOUSE_MOVED) {
        // Each event is consumed, so it reaches only the first mint under the mouse in update
        // order.
        input.mouseEvents &= ~uint32_t{MOUSE_MOVED};
        select = true;
    }
    if (input.mouseEvents & MOUSE_LEFT_RELEASED) {
        input.mouseEvents &= ~uint32_t{MOUSE_LEFT_RELEASED};
        press = true;
    }
}

void applyEditingKeys(EditableText& text, InputSnapshot& input) {
    if (!text.readOnly) {
        // Asked for every frame while an editable input is selected.
        input.textInput |= TEXT_WANTED_NOW;
        if (!input.typedText.empty())
            textInsert(text, input.typedText.data(), input.typedText.size());
    }
    if (input.pressed.empty) return;
    if (!text.readOnly) {
        if (takePress(input.pressed, SLOT_TAB, 0)) {
            textInsert(text, "\t", 1);
        } else if (takePress(input.pressed, SLOT_RETURN, kShiftAlone)) {
            textInsert(text, "\n", 1);
        }
        bool hasText = !text.text.empty();
        // Backspace and Delete are consumed only when there is text to delete; otherwise the press
        // stays for later handlers.
        if (hasText && pressed(input, SLOT_BACKSPACE, 0)) {
            takePress(input.pressed, SLOT_BACKSPACE, 0);
            textDelete(text, 1, false);
        } else if (hasText && pressed(input, SLOT_DELETE, 0)) {
            takePress(input.pressed, SLOT_DELETE, 0);
            textDelete(text, 1, true);
        }
    }
    constexpr struct {
        int slot;
        int32_t direction;
    } kMoves[] = {{SLOT_LEFT, CURSOR_LEFT},
                  {SLOT_RIGHT, CURSOR_RIGHT},
                  {SLOT_UP, CURSOR_UP},
                  {SLOT_DOWN, CURSOR_DOWN}};
    for (const auto& move : kMoves) {
        // Only Shift+arrows move the cursor, leaving plain arrows for navigation; at most one is
        // handled per frame, and on empty text it is consumed without moving.
        if (!pressed(input, move.slot, kShiftAlone)) continue;
        takePress(input.pressed, move.slot, kShiftAlone);
        if (!text.text.empty()) moveCursor(text, move.direction);
        break;
    }
}

void setSelection(Mint& mint, bool selected) {
    // Triggers and the sound fire only on a change; the selection sound plays only on becoming
    // selected.
    if (selected == mint.selected) return;
    mint.selected = selected;
    if (selected) playNamedSound(mint.selectionSound);
    callTrigger(*mint.scripts, selected ? MINT_TRIGGER_SELECTION : MINT_TRIGGER_DESELECTION);
}

void updateMint(lua_State* L, MenuInstance& menu, Mint& mint, int elementIndex,
                InputSnapshot& input) {
    // Mints of an overlay get no selection, mouse or keys, only ACTIVE and their script tick.
    if (menu.definition->overlay) {
        callTrigger(*mint.scripts, MINT_TRIGGER_ACTIVE);
        containerTick(*mint.scripts);
        return;
    }
    bool selected = &mint == menu.selected;
    if (!input.inputAllowed) {
        // Without input the selection flag is still kept in step with the menu, so a mint selected
        // by script gets its trigger.
        setSelection(mint, selected);
        callTrigger(*mint.scripts, MINT_TRIGGER_ACTIVE);
        containerTick(*mint.scripts);
        return;
    }
    bool select = false, press = false;
    applyMouse(mint, input, select, press);
    if (selected && mint.type == MINT_INPUT) applyEditingKeys(mint.text, input);
    if (selected && canTakePress(mint) &&
        (takePress(input.pressed, SLOT_RETURN, 0) || takeAnyPadPress(input.pressed, PAD_BUTTON_A)))
        press = true;
    // SELECTION or DESELECTION runs before ACTIVE, and PRESS after it.
    setSelection(mint, selected);
    callTrigger(*mint.scripts, MINT_TRIGGER_ACTIVE);
    if (press) {
        playNamedSound(mint.pressSound);
        callTrigger(*mint.scripts, MINT_TRIGGER_PRESS);
    }
    containerTick(*mint.scripts);
    // A mouse-over selection is made only after this mint's triggers ran, so its mint.selected
    // flag changes on the next frame.
    if (select) menuSelect(L, menu, elementIndex);
}

void updateMints(lua_State* L, MenuInstance& menu, InputSnapshot& input) {
    // Ordered traversal decides which mint takes the mouse events first; the array keeps the mints
    // alive even if a trigger removes them from "mints".
    int count = pushMenuMints(L, menu, true);
    int list = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        if (Mint* mint = toMint(L, -1)) updateMint(L, menu, *mint, lua_gettop(L), input);
        // Drops the mint and anything its triggers left, restoring the stack to the array.
        lua_settop(L, list);
    }
    lua_pop(L, 1);
}

// ESCAPE closes the menu (the stack keeps the bottom one); the arrows navigate. Any pad's
// B does what ESCAPE does and its directions what the arrows do, after the keyboard's.
void applyNavigationKeys(lua_State* L, MenuInstance& menu, InputSnapshot& input) {
    if (takePress(input.pressed, SLOT_ESCAPE, 0) || takeAnyPadPress(input.pressed, PAD_BUTTON_B)) {
        queueClose(CLOSE_SELF, kEmptyRefId);
        return;
    }
    constexpr struct {
        int slot;
        int padButton;
        int32_t direction;
    } kKeys[] = {{SLOT_LEFT, PAD_BUTTON_LEFT, 1},
                 {SLOT_RIGHT, PAD_BUTTON_RIGHT, 2},
                 {SLOT_DOWN, PAD_BUTTON_DOWN, 8},
                 {SLOT_UP, PAD_BUTTON_UP, 4}};
    for (const auto& key : kKeys) {
        // All keyboard arrows are checked before any pad direction, and at most one navigation
        // happens per frame.
        if (!takePress(input.pressed, key.slot, 0)) continue;
        menuNavigate(L, menu, key.direction);
        return;
    }
    for (const auto& key : kKeys) {
        if (!takeAnyPadPress(input.pressed, key.padButton)) continue;
        menuNavigate(L, menu, key.direction);
        return;
    }
}

} // namespace

void menuUpdate(MenuInstance& menu) {
    lua_State* L = luaState();
    InputSnapshot& input = frameInput();
    {
        // The scope keeps the menu element as self for the whole update, mint triggers included.
        SelfScope self(L, menu.element);
        callTrigger(*menu.scripts, STAGE_TRIGGER_ACTIVE);
        containerTick(*menu.scripts);
        if (input.inputAllowed) runKeymap(menu, input);
        updateMints(L, menu, input);
        // Navigation runs after the mints, so keys the mints consumed (Shift+arrows, Return) no
        // longer navigate.
        if (!menu.definition->overlay && input.inputAllowed) applyNavigationKeys(L, menu, input);
        if (menuNeedsLayOut(menu)) menuLayOut(menu);
    }
    // drawMenuStage compares this with the frame counter to tell whether the menu updated this
    // frame.
    menu.lastUpdatedFrame = frameCounter();
}

} // namespace qm
