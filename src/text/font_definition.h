#pragma once
// The data of a FONT object: glyph pictures keyed by short byte strings (one character of
// up to four bytes, so UTF-8 sequences work), each with its size and drawing offset.
//
// Every font starts with five glyphs: 0 "UNKNOWN" (drawn for text no key matches),
// 1 "CURSOR" (the picture of a character cursor), 2 tab, 3 newline and 4 space. The
// CHARACTERS block adds to them in order; a block line naming the glyph created last
// continues it, so each glyph's lines stay together. Finishing the font (at the end of its
// group) loads one texture frame per glyph, frame i belonging to glyph i, and indexes the
// glyphs by key; when two glyphs share a key, lookups find the first.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/object_handlers.h"
#include "defs/scalars.h"
#include "gfx/texture.h"
#include "script/registry_ref.h"

namespace qm {

// A glyph's class; the bit of value 8 means it advances by its width.
enum GlyphClass : uint8_t {
    GLYPH_CURSOR = 0,
    GLYPH_UNKNOWN = 8,
    GLYPH_TAB = 17,
    GLYPH_NEWLINE = 18,
    GLYPH_CHARACTER = 24,
};
constexpr uint8_t kGlyphAdvancesByWidth = 8;
constexpr std::size_t kGlyphKeySize = 8; // up to 4 bytes of a character, or a special name

struct Glyph {
    char key[kGlyphKeySize] = {}; // NUL-terminated
    uint8_t glyphClass = GLYPH_CHARACTER;
    std::string texturePath;          // "" for a blank glyph
    bool pathGiven = false;           // TEXTURE_PATH (or WHITESPACE) was given
    IntPair size;                     // game pixels; from the image or the font's default
    IntPair offset;                   // added when drawing; 0 when not given
    int32_t frame = kUnspecifiedSize; // in the font's texture set, once finished
};

// Releasing a font releases its textures and its metadata table.
struct Font {
    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    std::string name;
    IntPair defaultSize;                                 // DEFAULT_SIZE, required
    std::unique_ptr<TextureSet> textures;                // frame i: glyph i, once finished
    std::unordered_map<std::string, int32_t> glyphIndex; // key -> first glyph with it
    std::vector<Glyph> glyphs;                           // the five built-in ones first
    RegistryRef metadata;                                // the METADATA table, empty while none
};

// The index of the glyph whose key is the text, or -1.
int32_t findGlyph(const Font& font, const char* key);

// The FONT OBJECT entry of the handler table.
extern const ObjectHandlers kFontObjectHandlers;

} // namespace qm
