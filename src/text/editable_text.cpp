/*
 * Carries out edits and cursor moves on an EditableText. Each operation first calls
 * textGlyphCount, which lays out the attached layout again, so glyph counts and byte offsets are
 * current; without a layout, each byte counts as one glyph. Inserts and deletions turn glyph
 * indexes into byte offsets with glyphByte, change the bytes and log a TextEdit through
 * recordEdit. recordEdit also shifts the layout's regions at once. Any change of cursor position
 * restarts the layout's blink.
 */
#include "text/editable_text.h"

#include <algorithm>

#include "core/error.h"
#include "script/element.h"
#include "text/text_layout.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "EF11129CA80C168";

// Brings the layout up to date before the glyphs are counted or addressed.
void refresh(EditableText& buffer) {
    if (buffer.layout) layoutText(*buffer.layout);
}

// The byte offset of glyph index c (the text's length for the end).
int32_t glyphByte(EditableText& buffer, int32_t c) {
    // With 3 glyphs, c = 3 maps to text.size(), so an insert at the end appends.
    if (c >= textGlyphCount(buffer)) return static_cast<int32_t>(buffer.text.size());
    if (!buffer.layout) return c;
    return buffer.layout->glyphs[static_cast<std::size_t>(c)].byteOffset;
}

// The regions follow the edit at once; a second edit before the layout consumed the first
// is recorded as a replacement.
void recordEdit(EditableText& buffer, TextEdit edit) {
    if (buffer.layout) regionsFollowEdit(*buffer.layout, edit);
    // A second pending edit collapses to a whole-text replacement, which makes the next layout a
    // full one.
    buffer.edit = buffer.edit.kind == EDIT_NONE ? edit : TextEdit{EDIT_REPLACE, 0, 0, 0, 0};
}

void cursorChanged(EditableText& buffer) {
    if (buffer.layout) restartBlink(*buffer.layout);
}

// The cursor's visual line and column, and the target of one step up or down.
int32_t verticalTarget(EditableText& buffer, int32_t c, int32_t direction) {
    const TextLayout& layout = *buffer.layout;
    int32_t n = textGlyphCount(buffer);
    int32_t lineCount = static_cast<int32_t>(layout.lines.size());
    int32_t line = lineOfGlyph(layout, c);
    // A cursor at the end may lie past the last line; it then gets column 0 from n.
    int32_t lineStart = line < lineCount ? layout.lines[static_cast<std::size_t>(line)].first : n;
    int32_t column = c - lineStart;
    int32_t target = direction == CURSOR_UP ? line - 1 : line + 1;
    if (target < 0) return c;
    // Moving down from the last line goes to the end of the text, and moving up from the first
    // line stays put.
    if (target >= lineCount) return direction == CURSOR_UP ? c : n;
    const TextLine& to = layout.lines[static_cast<std::size_t>(target)];
    // The column is kept but clamped to the line's last glyph. For example, column 8 on a line
    // with first 10 and end 15 gives min(18, 14) = 14, and the cursor does not land at the next
    // line's start.
    return std::min(to.first + column, to.end - 1);
}

} // namespace

EditableText::EditableText(const EditableText& other) {
    *this = other;
}

EditableText& EditableText::operator=(const EditableText& other) {
    if (this == &other) return *this;
    text = other.text;
    placeholder = other.placeholder;
    // Layout and handle are not assigned. A copy therefore starts with none, and assignment keeps
    // the target's own. The replacement record below forces a full layout.
    placeholderChanged = true;
    readOnly = other.readOnly;
    cursor = other.cursor;
    edit = TextEdit{EDIT_REPLACE, 0, 0, 0, 0};
    return *this;
}

int32_t textGlyphCount(EditableText& buffer) {
    refresh(buffer);
    if (!buffer.layout) return static_cast<int32_t>(buffer.text.size());
    if (buffer.layout->showsPlaceholder) return 0;
    return static_cast<int32_t>(buffer.layout->glyphs.size());
}

int32_t cursorGlyph(EditableText& buffer) {
    int32_t n = textGlyphCount(buffer);
    // The clamp is written back. With n = 3, a cursor of -1 gives glyph 3, -4 gives 0, and 5
    // clamps to -1, which gives 3.
    buffer.cursor = std::clamp(buffer.cursor, -(n + 1), -1);
    return n + 1 + buffer.cursor;
}

void setCursorGlyph(EditableText& buffer, int32_t c) {
    int32_t n = textGlyphCount(buffer);
    // With n = 3, c = 1 is stored as -3, and cursorGlyph then gives 3 + 1 - 3 = 1.
    int32_t cursor = std::clamp(c, 0, n) - n - 1;
    if (cursor != buffer.cursor) cursorChanged(buffer);
    buffer.cursor = cursor;
}

void textInsert(EditableText& buffer, const char* bytes, std::size_t length) {
    if (length == 0) return;
    int32_t c = cursorGlyph(buffer);
    int32_t at = glyphByte(buffer, c);
    buffer.text.insert(static_cast<std::size_t>(at), bytes, length);
    // The cursor counts from the end, so its unchanged value now sits after the inserted bytes.
    recordEdit(buffer, TextEdit{EDIT_INSERT, c, c, at, at + static_cast<int32_t>(length)});
}

void textDelete(EditableText& buffer, int32_t count, bool forward) {
    int32_t c = cursorGlyph(buffer);
    int32_t n = textGlyphCount(buffer);
    // Wide, since a count may be as large as the type allows.
    int64_t wide = count;
    int32_t first = forward ? c : static_cast<int32_t>(std::max<int64_t>(c - wide, 0));
    int32_t end = forward ? static_cast<int32_t>(std::min<int64_t>(c + wide, n)) : c;
    // Nothing is deleted and no edit is recorded when count is not positive, the range is empty,
    // or a forward delete starts at the end.
    if (count <= 0 || first >= end || first >= n) return;
    int32_t firstByte = glyphByte(buffer, first);
    int32_t endByte = glyphByte(buffer, end);
    buffer.text.erase(static_cast<std::size_t>(firstByte),
                      static_cast<std::size_t>(endByte - firstByte));
    // A deletion through the end leaves the cursor at the end. A forward deletion in the middle
    // shortens the text after the cursor, so the from-end value rises by the number of glyphs
    // deleted. For example, with n = 5 and the cursor at -5 (glyph 1), deleting 2 gives -3, which
    // is still glyph 1 of 3. A backward deletion leaves the text after the cursor unchanged.
    if (end >= n) {
        buffer.cursor = -1;
    } else if (forward) {
        buffer.cursor += end - first;
    }
    cursorChanged(buffer);
    recordEdit(buffer, TextEdit{EDIT_DELETE, first, end, firstByte, endByte});
}

void moveCursor(EditableText& buffer, int32_t direction) {
    int32_t c = cursorGlyph(buffer);
    int32_t n = textGlyphCount(buffer);
    switch (direction) {
    case CURSOR_LEFT:
        setCursorGlyph(buffer, c - 1);
        break;
    case CURSOR_RIGHT:
        setCursorGlyph(buffer, c + 1);
        break;
    case CURSOR_UP:
    case CURSOR_DOWN:
        // Up and down need a layout and at least one glyph; otherwise they do nothing.
        if (buffer.layout && n > 0) setCursorGlyph(buffer, verticalTarget(buffer, c, direction));
        break;
    default:
        FATAL_BARE();
    }
}

void setText(EditableText& buffer, const char* text) {
    buffer.text = text;
    // The cursor is left as it is, and its next use clamps it to the new text.
    buffer.edit = TextEdit{EDIT_REPLACE, 0, 0, 0, 0};
}

void setPlaceholder(EditableText& buffer, const char* text) {
    buffer.placeholder = text;
    buffer.placeholderChanged = true;
}

int32_t cursorIndex(EditableText& buffer) {
    int32_t n = textGlyphCount(buffer);
    if (n == 0) return 1;
    return cursorGlyph(buffer) + 1;
}

void setCursorIndex(EditableText& buffer, int32_t index) {
    int32_t n = textGlyphCount(buffer);
    // An index of 1 or more counts from the start: with n = 3, index 1 becomes -4 and index 4
    // becomes -1. An index of 0 or below is stored as given and counted from the end when it is
    // clamped. Empty text always gives -1.
    int32_t cursor = n == 0 ? -1 : index >= 1 ? index - (n + 2) : index;
    if (cursor != buffer.cursor) cursorChanged(buffer);
    buffer.cursor = cursor;
}

void staleTextBufferHandle(lua_State* L, EditableText& buffer) {
    staleCachedElement(L, buffer.handle.ref);
}

} // namespace qm
