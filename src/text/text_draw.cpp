/*
 * Draws a laid-out text's glyphs and its editable cursor, and scrolls the text so the cursor stays
 * visible. Every drawn position is relative to textOrigin, which refreshes the appearance position
 * and divides its absolute value by the graphics scale. textCursorBox is the single source of the
 * cursor's place, size, font and draw mode for both scrollTextToCursor and drawTextCursor.
 * drawText runs layoutText first, while the cursor functions index layout.glyphs and layout.lines
 * as they stand. advanceCursorBlink is stepped once per drawn frame to alternate the shown and
 * hidden phases.
 */
#include "text/text_draw.h"

#include "core/error.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "text/text_font.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "BE70FD9AA16676A";

int32_t offsetPart(int32_t value) {
    // A region offset coordinate equal to kUnsetInteger adds nothing, so an unset axis behaves as
    // 0.
    return value == kUnsetInteger ? 0 : value;
}

Color textColor(const TextLayout& layout, bool active) {
    const TextAppearance& a = *layout.appearance;
    // While the placeholder is shown, its color overrides both the active and inactive text
    // colors.
    if (layout.showsPlaceholder) return a.placeholderColor.color;
    return active ? a.colors.active.color : a.colors.inactive.color;
}

Color regionTint(const TextRegion* region, bool active) {
    // With no region this returns a default Color, so callers test its present flag before using
    // it as a tint.
    if (!region) return Color{};
    return active ? region->active : region->inactive;
}

Color regionBackground(const TextRegion* region, bool active) {
    if (!region) return Color{};
    return active ? region->activeBackground : region->inactiveBackground;
}

const Font& fontAt(TextLayout& layout, const TextRegion* region) {
    // Font choice order: the region's own font name, then the appearance font looked up by name
    // (reported at fontSite) while layout.font is unset, else the layout's font.
    if (region && !region->font.empty()) return findFont(region->font.c_str());
    if (!layout.font) return findFont(layout.appearance->font.c_str(), layout.appearance->fontSite);
    return *layout.font;
}

void drawGlyph(const Font& font, int32_t glyph, int32_t x, int32_t y, const DrawOptions& options) {
    TextureRef ref{font.textures.get(), glyphOf(font, glyph).frame, 0};
    drawTextureFrame(ref, &options, x, y, 1.0);
}

// Where a box of width w starts on an empty line.
int32_t emptyLineX(const TextLayout& layout, int32_t w) {
    // For example, availableWidth 100 and w 8 give 92 when right-aligned, 46 when centered, and 0
    // otherwise; room goes negative when w exceeds the available width.
    int32_t room = layout.availableWidth - w;
    if (layout.appearance->alignment == ALIGN_RIGHT) return room;
    if (layout.appearance->alignment == ALIGN_CENTER) return room / 2;
    return 0;
}

// The box at the end of the text, or on a glyph that takes no room.
void placeStandIn(TextLayout& layout, CursorBox& box, int32_t c, int32_t n) {
    // A block cursor is sized like the space glyph, a character cursor like the cursor glyph.
    const Glyph& standIn =
        glyphOf(*box.font, box.mode == CURSOR_DRAW_BLOCK ? GLYPH_INDEX_SPACE : GLYPH_INDEX_CURSOR);
    box.width = standIn.size.x;
    box.height = standIn.size.y;
    // Here a glyph exists at the cursor but takes no room, so the box sits at that glyph's place.
    if (c < n) {
        box.x = layout.glyphs[c].x;
        box.y = layout.glyphs[c].y;
        return;
    }
    const std::vector<TextLine>& lines = layout.lines;
    // With no text or no lines, the box starts the first line at y 0.
    if (n == 0 || lines.empty()) {
        box.x = emptyLineX(layout, box.width);
        box.y = 0;
    } else if (lines.back().newline) {
        box.x = emptyLineX(layout, box.width);
        box.y = lines.back().y + lines.back().height;
    } else {
        // Otherwise the box follows the last glyph's right edge on its line.
        const PlacedGlyph& last = layout.glyphs[static_cast<std::size_t>(n) - 1];
        box.x = last.x + last.advance;
        box.y = last.y;
    }
}

} // namespace

TextOrigin textOrigin(TextLayout& layout) {
    ViewportPosition& position = layout.appearance->position;
    refreshPosition(position, false);
    int32_t scale = graphicsState().scale;
    // Integer division truncates, so absolute 251 at scale 2 gives 125.
    return TextOrigin{position.x.absolute / scale, position.y.absolute / scale};
}

void drawText(TextLayout& layout, bool active) {
    layoutText(layout);
    // Layout runs even when nothing can be drawn, which keeps the layout state current.
    if (!graphicsState().screen.drawable || layout.glyphs.empty()) return;
    TextOrigin origin = textOrigin(layout);
    Color text = textColor(layout, active);
    for (const PlacedGlyph& placed : layout.glyphs) {
        const Glyph& glyph = glyphOf(*placed.font, placed.glyph);
        DrawOptions options;
        Color tint = regionTint(placed.region, active);
        options.tint = tint.present ? tint : text;
        options.background = regionBackground(placed.region, active);
        int32_t x = origin.x + placed.x + glyph.offset.x;
        int32_t y = origin.y + placed.y + glyph.offset.y;
        if (placed.region) {
            x += offsetPart(placed.region->offset.x);
            y += offsetPart(placed.region->offset.y);
        }
        drawGlyph(*placed.font, placed.glyph, x, y, options);
    }
}

CursorBox textCursorBox(TextLayout& layout) {
    EditableText& buffer = *layout.buffer;
    int32_t c = cursorGlyph(buffer);
    int32_t n = textGlyphCount(buffer);
    CursorBox box;
    RegionScan scan{&layout.appearance->regions, 0};
    // Region lookup is 1-based, hence c + 1; empty text gets no region.
    box.region = n > 0 ? regionAt(scan, c + 1) : nullptr;
    box.font = &fontAt(layout, box.region);
    // Character mode needs a cursor glyph that has a texture and a cursor type other than
    // CURSOR_BLOCK; anything else falls back to a block.
    bool picture = !glyphIsBlank(glyphOf(*box.font, GLYPH_INDEX_CURSOR));
    box.mode = layout.appearance->cursor.type != CURSOR_BLOCK && picture ? CURSOR_DRAW_CHARACTER
                                                                         : CURSOR_DRAW_BLOCK;
    // Only a glyph with positive advance lends the box its own width, with its glyph height as the
    // box height.
    if (c < n && layout.glyphs[c].advance > 0) {
        const PlacedGlyph& placed = layout.glyphs[c];
        const Glyph& glyph = glyphOf(*placed.font, placed.glyph);
        box.x = placed.x + glyph.offset.x;
        box.y = placed.y + glyph.offset.y;
        box.width = placed.advance;
        box.height = glyph.size.y;
        box.glyph = c;
    } else {
        placeStandIn(layout, box, c, n);
    }
    if (box.region) {
        box.x += offsetPart(box.region->offset.x);
        box.y += offsetPart(box.region->offset.y);
    }
    return box;
}

void scrollTextToCursor(TextLayout& layout) {
    CursorBox box = textCursorBox(layout);
    TextOrigin origin = textOrigin(layout);
    TextAppearance& a = *layout.appearance;
    auto move = [&](int32_t near, int32_t extent, int32_t room) {
        // Returns the shift that fits [near, near + extent] within [margin, room - margin]. For
        // example, margin 4, room 100, near 98 and extent 8 give 92 - 106 = -14.
        if (near < layout.margin) return layout.margin - near;
        if (near + extent > room - layout.margin) return room - layout.margin - (near + extent);
        return 0;
    };
    bool wraps = a.wrap == WRAP_LINES || a.wrap == WRAP_WORDS;
    int32_t dx =
        wraps && a.positionIsDefault ? 0 : move(origin.x + box.x, box.width, layout.boxWidth);
    int32_t dy = move(origin.y + box.y, box.height, layout.boxHeight);
    // Returning early avoids marking the position changed when nothing moved.
    if (dx == 0 && dy == 0) return;
    a.position.x.pixels += dx;
    a.position.y.pixels += dy;
    markChanged(a.position);
}

bool advanceCursorBlink(TextLayout& layout) {
    const CursorAppearance& cursor = layout.appearance->cursor;
    // Without blinking, the cursor is always shown and the assigned value is returned.
    if (!blinkIsSet(cursor)) return layout.cursorShown = true;
    // blink.x counts shown frames and blink.y hidden ones. From a restart with (3,2), frames 1–3
    // are shown, 4–5 hidden, and frame 6 is shown again. A zero other phase never toggles.
    int32_t length = layout.cursorShown ? cursor.blink.x : cursor.blink.y;
    int32_t other = layout.cursorShown ? cursor.blink.y : cursor.blink.x;
    if (layout.blinkCount < length) {
        ++layout.blinkCount;
    } else {
        if (other != 0) layout.cursorShown = !layout.cursorShown;
        layout.blinkCount = 1;
    }
    return layout.cursorShown;
}

void drawTextCursor(TextLayout& layout, bool active, const Color& background) {
    if (!graphicsState().screen.drawable) return;
    CursorBox box = textCursorBox(layout);
    TextOrigin origin = textOrigin(layout);
    const Color& cursorColor = layout.appearance->cursor.color.color;
    Color color = cursorColor.present ? cursorColor : textColor(layout, active);
    int32_t x = origin.x + box.x, y = origin.y + box.y;
    DrawOptions options;
    if (box.mode == CURSOR_DRAW_CHARACTER) {
        options.tint = color;
        drawGlyph(*box.font, GLYPH_INDEX_CURSOR, x, y, options);
        return;
    }
    Color regionBack = regionBackground(box.region, active);
    // A block cursor inverts its glyph: the glyph is tinted with the region background (or the
    // owner's background) over the cursor color.
    options.tint = regionBack.present ? regionBack : background;
    options.background = color;
    if (box.glyph >= 0) {
        const PlacedGlyph& placed = layout.glyphs[static_cast<std::size_t>(box.glyph)];
        drawGlyph(*placed.font, placed.glyph, x, y, options);
    } else {
        drawGlyph(*box.font, GLYPH_INDEX_SPACE, x, y, options);
    }
}

} // namespace qm
