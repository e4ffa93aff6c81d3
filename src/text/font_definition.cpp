/*
 * Builds FONT objects from definition blocks and turns their glyph descriptions into loaded
 * texture frames with a lookup index. makeFont seeds five built-in glyphs, readKeys then fills the
 * default size, metadata and CHARACTERS lines through the key tables, and completeFont finishes
 * every glyph in vector order. Finishing needs DEFAULT_SIZE, because blank glyphs take their size
 * from it. findGlyph is the only public lookup, and it reads the index that finishing fills.
 */
#include "text/font_definition.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/metadata.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "61D98DF41A4FCE7";

constexpr std::size_t kCharacterBytes = 4;

// Positions in font.glyphs, kept equal to the order of the first two addGlyph calls in makeFont.
enum BuiltInGlyph { GLYPH_INDEX_UNKNOWN, GLYPH_INDEX_CURSOR };

// The key array starts zeroed and at most kGlyphKeySize - 1 bytes are copied, so the key stays
// NUL-terminated. emplace_back can reallocate, which invalidates earlier Glyph references.
void addGlyph(Font& font, const char* key, uint8_t glyphClass) {
    Glyph& glyph = font.glyphs.emplace_back();
    std::memcpy(glyph.key, key, std::min(std::strlen(key), kGlyphKeySize - 1));
    glyph.glyphClass = glyphClass;
}

uint8_t classOfCharacter(const char* key) {
    if (std::strcmp(key, "\t") == 0) return GLYPH_TAB;
    if (std::strcmp(key, "\n") == 0) return GLYPH_NEWLINE;
    return GLYPH_CHARACTER;
}

// The glyph a CHARACTERS line names: a built-in special one, the one created last
// (continued), or a new one.
Glyph& glyphNamed(Font& font, const char* name) {
    // Built-in names are checked first, so "UNKNOWN" and "CURSOR" never create new glyphs. Any
    // other name is compared with the last glyph only; for example, naming " " straight after
    // makeFont continues the built-in space glyph.
    if (std::strcmp(name, "UNKNOWN") == 0) return font.glyphs[GLYPH_INDEX_UNKNOWN];
    if (std::strcmp(name, "CURSOR") == 0) return font.glyphs[GLYPH_INDEX_CURSOR];
    if (std::strcmp(name, font.glyphs.back().key) == 0) return font.glyphs.back();
    // A character key may hold at most four bytes. A five-byte name is fatal rather than
    // truncated.
    if (std::strlen(name) > kCharacterBytes)
        FATAL("Invalid string \"%s\" representing character", name);
    addGlyph(font, name, classOfCharacter(name));
    return font.glyphs.back();
}

void setGlyphPath(Glyph& glyph, const char* text) {
    // A second path for the same glyph warns and then replaces the first. "WHITESPACE" stores an
    // empty path, which finishGlyph treats as a blank glyph.
    if (glyph.pathGiven) warnOverwrite();
    glyph.pathGiven = true;
    glyph.texturePath = std::strcmp(text, "WHITESPACE") == 0 ? "" : text;
}

constexpr KeyReader<Glyph> kGlyphKeys[] = {
    {"TEXTURE_PATH",
     [](Glyph& g, PropertyPath& p, uint32_t d) { setGlyphPath(g, propertyValue(p, d)); }},
    {"SIZE", [](Glyph& g, PropertyPath& p, uint32_t d) { readDimensions(p, d, g.size); }},
    {"OFFSET", [](Glyph& g, PropertyPath& p, uint32_t d) { readPair(p, d, g.offset); }},
};

// Any other line of a glyph block is the texture path, written as the line itself.
void readCharacters(Font& font, PropertyPath& path, uint32_t depth) {
    // The glyph is chosen by the value at depth, and its own keys sit two levels deeper.
    propertyKey(path, depth);
    Glyph& glyph = glyphNamed(font, propertyValue(path, depth));
    // When no glyph key matches, the key text itself is taken as the texture path.
    if (!tryKeyTable<Glyph>(kGlyphKeys, glyph, path, depth + 2))
        setGlyphPath(glyph, propertyKey(path, depth + 2));
}

constexpr KeyReader<Font> kFontKeys[] = {
    {"DEFAULT_SIZE",
     [](Font& f, PropertyPath& p, uint32_t d) { readDimensions(p, d, f.defaultSize); }},
    {"CHARACTERS", readCharacters},
    {"METADATA", [](Font& f, PropertyPath& p, uint32_t d) { readMetadata(f.metadata, p, d); }},
};

void finishGlyph(Font& font, int32_t index) {
    Glyph& glyph = font.glyphs[static_cast<std::size_t>(index)];
    // An offset that was never given becomes 0. A size is defaulted only for blank glyphs; image
    // glyphs pass their size, set or unset, to textureSetAdd.
    if (glyph.offset.x == kUnsetInteger) glyph.offset.x = 0;
    if (glyph.offset.y == kUnsetInteger) glyph.offset.y = 0;
    const char* path = glyph.texturePath.empty() ? nullptr : glyph.texturePath.c_str();
    if (!path) {
        if (glyph.size.x == kUnsetInteger) glyph.size.x = font.defaultSize.x;
        if (glyph.size.y == kUnsetInteger) glyph.size.y = font.defaultSize.y;
    }
    glyph.frame = textureSetAdd(*font.textures, glyph.size.x, glyph.size.y, path);
    const TextureFrame& frame = font.textures->frames[static_cast<std::size_t>(glyph.frame)];
    // The frame's real dimensions replace whatever size was requested.
    glyph.size = IntPair{frame.width, frame.height};
    // try_emplace keeps the first index when keys repeat, so a later duplicate glyph still gets a
    // frame but is never found.
    font.glyphIndex.try_emplace(glyph.key, index);
}

// A font starts with the glyphs every font has.
Font* makeFont(const GameObject& object, const char* fileName) {
    Font* font = makeNamed<Font>(object, fileName);
    addGlyph(*font, "UNKNOWN", GLYPH_UNKNOWN);
    addGlyph(*font, "CURSOR", GLYPH_CURSOR);
    addGlyph(*font, "\t", GLYPH_TAB);
    addGlyph(*font, "\n", GLYPH_NEWLINE);
    addGlyph(*font, " ", GLYPH_CHARACTER);
    return font;
}

void completeFont(Font& font) {
    // This check runs before any texture work, because finishGlyph copies defaultSize into blank
    // glyphs.
    if (font.defaultSize.x == kUnsetInteger || font.defaultSize.y == kUnsetInteger)
        FATAL("Default dimensions not provided");
    // The set is sized to the glyph count, and finishing in index order makes frame i belong to
    // glyph i.
    font.textures = textureSetCreate(static_cast<int32_t>(font.glyphs.size()));
    for (std::size_t i = 0; i < font.glyphs.size(); ++i)
        finishGlyph(font, static_cast<int32_t>(i));
}

} // namespace

int32_t findGlyph(const Font& font, const char* key) {
    auto found = font.glyphIndex.find(key);
    // The std::string key is built from the C string for the lookup. Returns -1 when the key is
    // absent or the font is not yet finished.
    return found == font.glyphIndex.end() ? -1 : found->second;
}

const ObjectHandlers kFontObjectHandlers =
    definitionHandlers<Font, makeFont, readKeys<Font, kFontKeys>, completeFont>();

} // namespace qm
