/*
 * Finds FONT objects by name and cuts a byte string into glyph indices. nextGlyph returns one
 * glyph and its byte length, and callers advance their position by that length.
 */
#include "text/text_font.h"

#include <algorithm>

#include "core/error.h"
#include "defs/object_types.h"
#include "defs/registry.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7DF9855A97583CC";

constexpr int32_t kLongestKey = 4;

} // namespace

const Font& findFont(const char* name, const std::string& site) {
    if (!name || !*name) FATAL("No font name provided for text rendering operation");
    ObjectQuery query;
    query.name = name;
    query.concreteType = CONCRETE_FONT;
    void* font = findObject(query);
    if (!font) {
        FATAL_AT_SITE(site.c_str(), [&] {
            RAISE(ERROR_RECOVERABLE, "Failed to find font with name \"%s\"", name);
        });
    }
    return *static_cast<const Font*>(font);
}

CutGlyph nextGlyph(const Font& font, const char* text, int32_t position, int32_t end) {
    char key[kLongestKey + 1] = {};
    // Keys never read past end, so with 2 bytes left only lengths 1 and 2 are tried.
    int32_t longest = std::min(kLongestKey, end - position);
    for (int32_t length = 1; length <= longest; ++length) {
        // The zero-filled buffer keeps each growing key terminated.
        key[length - 1] = text[position + length - 1];
        int32_t found = findGlyph(font, key);
        if (found >= 0) return CutGlyph{found, length};
    }
    // An unmatched byte consumes exactly one byte, so cutting always makes progress.
    return CutGlyph{GLYPH_INDEX_UNKNOWN, 1};
}

} // namespace qm
