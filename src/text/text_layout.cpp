#include "text/text_layout.h"

#include <algorithm>
#include <climits>

#include "core/error.h"
#include "gfx/window.h"
#include "script/element.h"
#include "script/script_state.h"
#include "text/text_font.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "6C3E1EB3CC259C3";

// ---------------------------------------------------------------------------------------
// Cutting

// What is laid out: the text, or the placeholder while the text is empty.
const std::string& shownText(const TextLayout& layout) {
    const EditableText& buffer = *layout.buffer;
    return buffer.text.empty() && !buffer.placeholder.empty() ? buffer.placeholder : buffer.text;
}

const Font& fontOfRegion(TextLayout& layout, const TextRegion* region) {
    if (!region || region->font.empty()) return *layout.font;
    auto [at, fresh] = layout.regionFonts.try_emplace(region, nullptr);
    if (fresh) at->second = &findFont(region->font.c_str());
    return *at->second;
}

// Cuts glyphs from byte position until the end of the text, or until stop says so,
// appending them to out; index is the glyph index of the first one.
template <class Stop>
int32_t cutGlyphs(TextLayout& layout, const std::string& text, int32_t position, int32_t index,
                  std::vector<PlacedGlyph>& out, Stop&& stop) {
    RegionScan scan{&layout.appearance->regions, 0};
    int32_t end = static_cast<int32_t>(text.size());
    std::size_t before = out.size();
    while (position < end && !stop(position, index)) {
        PlacedGlyph placed;
        placed.region = regionAt(scan, index + 1);
        const Font& font = fontOfRegion(layout, placed.region);
        CutGlyph cut = nextGlyph(font, text.data(), position, end);
        placed.font = &font;
        placed.glyph = cut.glyph;
        placed.byteOffset = position;
        out.push_back(placed);
        position += cut.length;
        ++index;
    }
    layout.lastCut += static_cast<int32_t>(out.size() - before);
    return position;
}

// ---------------------------------------------------------------------------------------
// Placing

struct Placer {
    TextLayout& layout;
    int32_t width; // available width
    bool wrapping;
    int32_t alignment;
    int32_t lineHeight; // minimum, 0 when unset
    int32_t tabWidth;
};

Placer placerOf(TextLayout& layout) {
    const TextAppearance& a = *layout.appearance;
    int32_t lineHeight = a.lineHeight == kUnsetInteger ? 0 : a.lineHeight;
    int32_t tab = layout.font ? kTabStopGlyphs * layout.font->defaultSize.x : 0;
    return Placer{layout,
                  layout.availableWidth,
                  a.wrap == WRAP_LINES || a.wrap == WRAP_WORDS,
                  a.alignment,
                  lineHeight,
                  tab};
}

const Glyph& glyphAt(const PlacedGlyph& placed) {
    return glyphOf(*placed.font, placed.glyph);
}

// Aligns the glyphs [first, end) as one line at y and records it.
void closeLine(Placer& p, int32_t first, int32_t end, int32_t y, bool newline,
               int32_t decisionEnd) {
    std::vector<PlacedGlyph>& glyphs = p.layout.glyphs;
    int32_t width = 0, height = p.lineHeight;
    for (int32_t i = first; i < end; ++i) {
        width += glyphs[i].advance;
        height = std::max(height, glyphAt(glyphs[i]).size.y);
    }
    int32_t offset = 0;
    if (p.alignment == ALIGN_RIGHT) offset = p.width - width;
    if (p.alignment == ALIGN_CENTER) offset = (p.width - width) / 2;
    int32_t x = offset;
    for (int32_t i = first; i < end; ++i) {
        glyphs[i].x = x;
        glyphs[i].y = y;
        x += glyphs[i].advance;
    }
    TextLine line{first, end, y, height, x, decisionEnd, decisionEnd, newline};
    std::vector<TextLine>& lines = p.layout.lines;
    if (!lines.empty()) line.decisionMax = std::max(decisionEnd, lines.back().decisionMax);
    lines.push_back(line);
}

// Where a line that overflowed at glyph i ends (exclusive).
int32_t breakPoint(const Placer& p, int32_t lineStart, int32_t i) {
    if (p.layout.appearance->wrap != WRAP_WORDS) return i;
    const std::vector<PlacedGlyph>& glyphs = p.layout.glyphs;
    double limit = static_cast<double>(p.width) * 2.0 / 3.0;
    for (int32_t j = i; j > lineStart; --j) {
        if (glyphIsBlank(glyphAt(glyphs[j]))) return j + 1;
        if (static_cast<double>(glyphs[j].x) < limit) break;
    }
    return i;
}

// Says whether a line may start at glyph index i and the rest be taken over.
using LineSync = bool (*)(void* context, int32_t lineStart, int32_t y);

// Places the glyphs from glyph index start, which begins a line at y, to the end, or until
// sync takes the rest over at a line start.
void placeFrom(Placer& p, int32_t start, int32_t y, LineSync sync, void* context) {
    std::vector<PlacedGlyph>& glyphs = p.layout.glyphs;
    int32_t n = static_cast<int32_t>(glyphs.size());
    int32_t lineStart = start, x = 0, examined = start;
    int32_t i = start;
    while (i < n) {
        // Glyphs a break moved to this line were placed once already: only a line none of
        // whose glyphs was touched may take the old lines over.
        if (i == lineStart && i >= examined && i > start && sync && sync(context, i, y)) return;
        PlacedGlyph& g = glyphs[i];
        const Glyph& glyph = glyphAt(g);
        ++p.layout.lastPlaced;
        g.x = x;
        examined = std::max(examined, i + 1);
        if (glyph.glyphClass & kGlyphAdvancesByWidth) {
            g.advance = glyph.size.x;
        } else if (glyph.glyphClass == GLYPH_TAB) {
            g.advance = p.tabWidth - x % p.tabWidth;
        } else if (glyph.glyphClass == GLYPH_NEWLINE) {
            g.advance = 0;
            closeLine(p, lineStart, i + 1, y, true, i + 1);
            y += p.layout.lines.back().height;
            lineStart = ++i;
            x = 0;
            continue;
        } else {
            FATAL_BARE();
        }
        x += g.advance;
        if (p.wrapping && i != lineStart && x > p.width) {
            int32_t next = breakPoint(p, lineStart, i);
            closeLine(p, lineStart, next, y, false, examined);
            y += p.layout.lines.back().height;
            lineStart = i = next;
            x = 0;
            continue;
        }
        ++i;
    }
    if (lineStart < n) closeLine(p, lineStart, n, y, false, INT32_MAX);
}

// ---------------------------------------------------------------------------------------
// Full layout

void resolveBox(TextLayout& layout) {
    const GraphicsState& g = graphicsState();
    refreshRectangle(*layout.bounds);
    const ViewportRectangle& b = *layout.bounds;
    layout.boxWidth = (b.x2.absolute - b.x1.absolute) / g.scale;
    layout.boxHeight = (b.y2.absolute - b.y1.absolute) / g.scale;
    const ViewportLength& margin = layout.appearance->margin;
    layout.margin =
        lengthIsOmitted(margin) ? 0 : resolveViewportLength(margin, false, false) / g.scale;
    layout.availableWidth = std::max(0, layout.boxWidth - 2 * layout.margin);
}

void fullLayout(TextLayout& layout) {
    EditableText& buffer = *layout.buffer;
    const std::string& text = shownText(layout);
    layout.glyphs.clear();
    layout.lines.clear();
    layout.regionFonts.clear();
    layout.lastWasFull = true;
    layout.showsPlaceholder = buffer.text.empty() && !buffer.placeholder.empty();
    layout.font = nullptr;
    if (!text.empty() || !layout.appearance->font.empty())
        layout.font = &findFont(layout.appearance->font.c_str(), layout.appearance->fontSite);
    cutGlyphs(layout, text, 0, 0, layout.glyphs, [](int32_t, int32_t) { return false; });
    Placer placer = placerOf(layout);
    placeFrom(placer, 0, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------
// Incremental layout

// An edit seen as bytes [byte, byte + removedBytes) of the old text replaced by
// addedBytes bytes, and glyphs [first, end) by the glyphs those bytes cut into.
struct Splice {
    int32_t byte, removedBytes, addedBytes;
    int32_t first, end;
    int32_t regionShift; // glyph count change the regions were moved by
};

// Cuts the bytes the edit touched again, from the first glyph whose lookups could have
// read them until the cut meets an old glyph boundary with the regions in step, and puts
// the new glyphs in place. Returns the first glyph index that changed and sets kept to the
// new index of the first old glyph kept (the glyph count when none is).
int32_t recut(TextLayout& layout, const Splice& s, int32_t& kept) {
    std::vector<PlacedGlyph>& glyphs = layout.glyphs;
    const std::string& text = layout.buffer->text;
    int32_t oldCount = static_cast<int32_t>(glyphs.size());
    // An unmatched byte tried keys of up to four bytes: one of the three before the edit
    // may combine with what it brought, and every glyph after it must be cut again.
    int32_t from = s.first;
    for (int32_t j = s.first - 1; j >= 0 && glyphs[j].byteOffset + 3 >= s.byte; --j)
        if (glyphs[j].glyph == GLYPH_INDEX_UNKNOWN) from = j;
    int32_t start = from < s.first ? glyphs[from].byteOffset : s.byte;
    int32_t byteShift = s.addedBytes - s.removedBytes;
    int32_t editEnd = s.byte + s.addedBytes;
    int32_t old = s.end;
    std::vector<PlacedGlyph> fresh;
    int32_t stopped =
        cutGlyphs(layout, text, start, from, fresh, [&](int32_t position, int32_t index) {
            if (position < editEnd) return false;
            while (old < oldCount && glyphs[old].byteOffset + byteShift < position)
                ++old;
            return old < oldCount && glyphs[old].byteOffset + byteShift == position &&
                   index - old == s.regionShift;
        });
    int32_t keepFrom = stopped < static_cast<int32_t>(text.size()) ? old : oldCount;
    glyphs.erase(glyphs.begin() + from, glyphs.begin() + keepFrom);
    glyphs.insert(glyphs.begin() + from, fresh.begin(), fresh.end());
    kept = from + static_cast<int32_t>(fresh.size());
    for (int32_t i = kept, n = static_cast<int32_t>(glyphs.size()); i < n; ++i)
        glyphs[i].byteOffset += byteShift;
    return from;
}

// The kept glyphs take their regions again by position. Moved regions keep them in step,
// so a glyph whose region would now use another font can only follow an edit the region
// shift did not match: from there the rest is cut again. Returns the new kept index.
int32_t refreshRegions(TextLayout& layout, int32_t kept) {
    if (layout.appearance->regions.entries.empty()) return kept;
    std::vector<PlacedGlyph>& glyphs = layout.glyphs;
    RegionScan scan{&layout.appearance->regions, 0};
    int32_t n = static_cast<int32_t>(glyphs.size());
    for (int32_t i = kept; i < n; ++i) {
        const TextRegion* region = regionAt(scan, i + 1);
        if (&fontOfRegion(layout, region) != glyphs[i].font) {
            int32_t byte = glyphs[i].byteOffset;
            glyphs.resize(static_cast<std::size_t>(i));
            cutGlyphs(layout, layout.buffer->text, byte, i, glyphs,
                      [](int32_t, int32_t) { return false; });
            return static_cast<int32_t>(glyphs.size());
        }
        glyphs[i].region = region;
    }
    return kept;
}

// The line to place again from: the first line whose end could have been decided by a
// glyph at index changed or later.
std::size_t restartLine(const std::vector<TextLine>& lines, int32_t changed) {
    auto after = std::upper_bound(lines.begin(), lines.end(), changed,
                                  [](int32_t c, const TextLine& line) { return c < line.first; });
    std::size_t r =
        after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
    while (r > 0 && lines[r - 1].decisionMax > changed)
        --r;
    return r;
}

// The old lines after the restart point, waiting to be taken over once the new placing
// starts a line where one of them started.
struct OldLines {
    std::vector<TextLine> lines; // in old glyph indices
    std::size_t next = 0;        // first one not yet passed
    int32_t kept;                // new index of the first old glyph kept
    int32_t glyphShift;          // new index minus old index of kept glyphs
    TextLayout* layout;
};

bool takeOverOldLines(void* context, int32_t lineStart, int32_t y) {
    OldLines& old = *static_cast<OldLines*>(context);
    if (lineStart < old.kept) return false;
    int32_t oldStart = lineStart - old.glyphShift;
    while (old.next < old.lines.size() && old.lines[old.next].first < oldStart)
        ++old.next;
    if (old.next >= old.lines.size() || old.lines[old.next].first != oldStart) return false;
    int32_t dy = y - old.lines[old.next].y;
    std::vector<TextLine>& lines = old.layout->lines;
    for (std::size_t i = old.next; i < old.lines.size(); ++i) {
        TextLine line = old.lines[i];
        line.first += old.glyphShift;
        line.end += old.glyphShift;
        line.y += dy;
        if (line.decisionEnd != INT32_MAX) line.decisionEnd += old.glyphShift;
        line.decisionMax =
            lines.empty() ? line.decisionEnd : std::max(line.decisionEnd, lines.back().decisionMax);
        lines.push_back(line);
    }
    if (dy != 0) {
        std::vector<PlacedGlyph>& glyphs = old.layout->glyphs;
        for (std::size_t i = static_cast<std::size_t>(lineStart); i < glyphs.size(); ++i)
            glyphs[i].y += dy;
    }
    return true;
}

Splice spliceOf(const TextEdit& edit) {
    Splice s{};
    s.byte = edit.firstByte;
    s.first = edit.firstGlyph;
    if (edit.kind == EDIT_INSERT) {
        s.addedBytes = edit.endByte - edit.firstByte;
        s.end = edit.firstGlyph;
        s.regionShift = edit.insertedGlyphs;
    } else {
        s.removedBytes = edit.endByte - edit.firstByte;
        s.end = edit.endGlyph;
        s.regionShift = s.first - s.end;
    }
    return s;
}

void incrementalLayout(TextLayout& layout, const TextEdit& edit) {
    layout.lastWasFull = false;
    int32_t oldCount = static_cast<int32_t>(layout.glyphs.size());
    Splice s = spliceOf(edit);
    int32_t kept = 0;
    int32_t changed = recut(layout, s, kept);
    int32_t glyphShift = static_cast<int32_t>(layout.glyphs.size()) - oldCount;
    kept = refreshRegions(layout, kept);
    std::size_t r = restartLine(layout.lines, changed);
    int32_t start = r < layout.lines.size() ? layout.lines[r].first : 0;
    int32_t y = r < layout.lines.size() ? layout.lines[r].y : 0;
    OldLines old{std::vector<TextLine>(layout.lines.begin() + static_cast<std::ptrdiff_t>(r),
                                       layout.lines.end()),
                 0, kept, glyphShift, &layout};
    layout.lines.resize(r);
    Placer placer = placerOf(layout);
    placeFrom(placer, start, y, takeOverOldLines, &old);
}

// Whether anything but the buffer's own edit asks for a full layout.
bool needsFullLayout(TextLayout& layout) {
    const EditableText& buffer = *layout.buffer;
    bool placeholder = buffer.text.empty() && !buffer.placeholder.empty();
    return !layout.valid || (!layout.font && buffer.edit.kind != EDIT_NONE) ||
           layout.appearanceChanges != layout.appearance->changes ||
           layout.generation != graphicsState().generation || buffer.edit.kind == EDIT_REPLACE ||
           placeholder != layout.showsPlaceholder || (placeholder && buffer.placeholderChanged) ||
           (layout.showsPlaceholder && buffer.edit.kind != EDIT_NONE);
}

// ---------------------------------------------------------------------------------------
// Regions under edits

// The glyphs the inserted bytes alone cut into with the font at the insertion point; one
// a byte while no font is known there (the next layout then needs a font name anyway).
int32_t insertedGlyphCount(TextLayout& layout, const TextEdit& edit) {
    RegionScan scan{&layout.appearance->regions, 0};
    const TextRegion* region = regionAt(scan, edit.firstGlyph + 1);
    int32_t bytes = edit.endByte - edit.firstByte;
    if (!layout.font && (!region || region->font.empty())) return bytes;
    const Font& font = fontOfRegion(layout, region);
    const std::string& text = layout.buffer->text;
    int32_t count = 0;
    for (int32_t at = edit.firstByte, end = edit.endByte; at < end; ++count)
        at += nextGlyph(font, text.data(), at, end).length;
    return count;
}

void staleRegion(ElementRef& handle) {
    if (lua_State* L = scriptState().lua) staleCachedElement(L, handle.ref);
}

} // namespace

void initTextLayout(TextLayout& layout, EditableText& buffer, TextAppearance& appearance,
                    ViewportRectangle& bounds) {
    layout.buffer = &buffer;
    layout.appearance = &appearance;
    layout.bounds = &bounds;
    layout.valid = false;
    buffer.layout = &layout;
}

void releaseTextLayout(TextLayout& layout) {
    if (layout.buffer && layout.buffer->layout == &layout) layout.buffer->layout = nullptr;
    layout.buffer = nullptr;
}

void regionsFollowEdit(TextLayout& layout, TextEdit& edit) {
    TextRegionContainer& regions = layout.appearance->regions;
    if (edit.kind == EDIT_INSERT) {
        edit.insertedGlyphs = insertedGlyphCount(layout, edit);
        shiftRegionsForInsert(regions, edit.firstGlyph, edit.insertedGlyphs);
    } else if (edit.kind == EDIT_DELETE) {
        shiftRegionsForDelete(regions, edit.firstGlyph, edit.endGlyph, staleRegion);
    }
}

void layoutText(TextLayout& layout) {
    EditableText& buffer = *layout.buffer;
    int32_t oldWidth = layout.availableWidth;
    int32_t oldBox = layout.boxWidth;
    resolveBox(layout);
    bool boxChanged = oldWidth != layout.availableWidth || oldBox != layout.boxWidth;
    bool full = needsFullLayout(layout) || boxChanged;
    if (!full && buffer.edit.kind == EDIT_NONE) return;
    layout.lastCut = 0;
    layout.lastPlaced = 0;
    if (full) {
        fullLayout(layout);
    } else {
        incrementalLayout(layout, buffer.edit);
    }
    buffer.edit = TextEdit{};
    buffer.placeholderChanged = false;
    layout.valid = true;
    layout.appearanceChanges = layout.appearance->changes;
    layout.generation = graphicsState().generation;
    layout.width = layout.height = -1;
    restartBlink(layout);
}

int32_t textWidth(TextLayout& layout) {
    layoutText(layout);
    if (layout.width < 0) {
        layout.width = 0;
        for (const TextLine& line : layout.lines)
            layout.width = std::max(layout.width, line.right);
    }
    return layout.width;
}

int32_t textHeight(TextLayout& layout) {
    layoutText(layout);
    if (layout.height < 0)
        layout.height =
            layout.lines.empty() ? 0 : layout.lines.back().y + layout.lines.back().height;
    return layout.height;
}

int32_t lineOfGlyph(const TextLayout& layout, int32_t c) {
    const std::vector<TextLine>& lines = layout.lines;
    auto after = std::upper_bound(lines.begin(), lines.end(), c,
                                  [](int32_t g, const TextLine& line) { return g < line.first; });
    if (after == lines.begin()) return 0;
    int32_t index = static_cast<int32_t>(after - lines.begin()) - 1;
    const TextLine& line = lines[static_cast<std::size_t>(index)];
    if (c >= line.end && line.newline) return index + 1;
    return index;
}

void restartBlink(TextLayout& layout) {
    layout.cursorShown = true;
    layout.blinkCount = 0;
}

} // namespace qm
