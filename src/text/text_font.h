#pragma once
// Fonts as text drawing uses them: found by name, and a text cut into glyphs.
//
// Cutting tries the key made of the next 1, 2, 3 and 4 bytes (never past the end) and
// takes the first, shortest match; bytes no key matches become glyph 0 ("UNKNOWN"), one
// per byte. So at most four lookups are made per character.
#include <cstdint>
#include <string>

#include "text/font_definition.h"

namespace qm {

enum BuiltInGlyphIndex : int32_t {
    GLYPH_INDEX_UNKNOWN = 0,
    GLYPH_INDEX_CURSOR = 1,
    GLYPH_INDEX_TAB = 2,
    GLYPH_INDEX_NEWLINE = 3,
    GLYPH_INDEX_SPACE = 4,
};
constexpr int32_t kTabStopGlyphs = 8; // a tab stop every 8 default widths

// The FONT object of that name: a null or empty name is fatal "No font name provided for
// text rendering operation", an unknown one "Failed to find font with name \"%s\"", reported
// at site (the report context of the line that named it) when there is one.
const Font& findFont(const char* name, const std::string& site = {});

struct CutGlyph {
    int32_t glyph;  // index in the font's glyphs
    int32_t length; // bytes it takes
};
// The glyph at text[position], the text ending at end.
CutGlyph nextGlyph(const Font& font, const char* text, int32_t position, int32_t end);

inline const Glyph& glyphOf(const Font& font, int32_t index) {
    return font.glyphs[static_cast<std::size_t>(index)];
}
inline bool glyphIsBlank(const Glyph& glyph) {
    return glyph.texturePath.empty();
}

} // namespace qm
