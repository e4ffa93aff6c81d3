#pragma once
// The text an item shows and edits: its bytes, a placeholder shown while it is empty, a
// cursor and a read-only flag.
//
// The cursor counts glyphs from the end: -1 is after the last glyph, -(n + 1) before the
// first of n glyphs; values at or above 0 mean the end and values below -(n + 1) the start
// (every use clamps first). Glyphs are those of the buffer's layout; a buffer without a
// layout counts one glyph per byte.
//
// Every edit records what it touched (TextEdit) so that the next layout re-places only
// that; the layout consumes the record and resets its kind to none. Edit operations bring
// the layout up to date first, so at most one edit is ever pending; when a second one
// comes without a layout in between, the record becomes a replacement of the whole text.
// The regions of the shown text move with each insert or deletion as it is made, so they
// stay on their glyphs even when the next layout is a full one that drops the record.
#include <cstdint>
#include <string>

#include "gfx/appearance_priority.h"

struct lua_State;

namespace qm {

struct TextLayout;

enum TextEditKind : int32_t {
    EDIT_NONE = 0,
    EDIT_INSERT = 1,
    EDIT_DELETE = 2,
    EDIT_REPLACE = 3,
};

struct TextEdit {
    int32_t kind = EDIT_NONE; // TextEditKind
    int32_t firstGlyph = 0;   // the edited glyph range [firstGlyph, endGlyph): an insert
    int32_t endGlyph = 0;     // records the glyph it went before (first = end)
    int32_t firstByte = 0;    // the inserted or deleted bytes [firstByte, endByte)
    int32_t endByte = 0;
    int32_t insertedGlyphs = 0; // an insert: the glyphs the regions moved by
};

enum CursorDirection : int32_t {
    CURSOR_LEFT = 1,
    CURSOR_RIGHT = 2,
    CURSOR_UP = 4,
    CURSOR_DOWN = 8,
};

struct EditableText {
    EditableText() = default;
    // A copy has the text, placeholder, cursor and flag, no layout and no handle; its next
    // layout is a full one.
    EditableText(const EditableText& other);
    EditableText& operator=(const EditableText& other);

    std::string text;        // the bytes, "" while none was set
    std::string placeholder; // shown while text is empty, "" for none
    bool placeholderChanged = false;
    bool readOnly = false;        // keyboard input is not inserted while set
    int32_t cursor = -1;          // counted from the end, see above
    TextEdit edit;                // the edit the layout has not consumed yet
    TextLayout* layout = nullptr; // the layout that shows this buffer, or null
    ElementRef handle;            // the cached "text buffer" handle
};

// The number of glyphs of the text (not of a shown placeholder), after a layout.
int32_t textGlyphCount(EditableText& buffer);
// The clamped cursor as a 0-based glyph index, 0..n.
int32_t cursorGlyph(EditableText& buffer);
// Places the cursor before glyph index c (n: the end).
void setCursorGlyph(EditableText& buffer, int32_t c);

// Inserts the bytes at the cursor; the cursor stays behind them.
void textInsert(EditableText& buffer, const char* bytes, std::size_t length);
// Deletes count glyphs after (forward) or before the cursor.
void textDelete(EditableText& buffer, int32_t count, bool forward);
// Moves the cursor one step (CursorDirection); up and down follow the visual lines.
void moveCursor(EditableText& buffer, int32_t direction);
// Replaces the whole text.
void setText(EditableText& buffer, const char* text);
void setPlaceholder(EditableText& buffer, const char* text);

// The script's 1-based cursor position: 1 before the first glyph, n + 1 after the last.
int32_t cursorIndex(EditableText& buffer);
void setCursorIndex(EditableText& buffer, int32_t index);

// The owner's buffer goes away: its cached handle becomes stale.
void staleTextBufferHandle(lua_State* L, EditableText& buffer);

} // namespace qm
