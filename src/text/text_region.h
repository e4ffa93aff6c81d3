#pragma once
// Text regions: named ranges of glyphs of one text with their own font, drawing offset
// and colors, kept in a container sorted by range start.
//
// A range is [start, end) in 1-based glyph positions (glyph k, counting from 0, has
// position k + 1) with 1 <= start < end, or unset. Regions of equal start keep their list
// order (the sort is stable), and among the regions covering a glyph the last one in list
// order with the largest start wins. Entries live behind stable pointers so that script
// handles and laid-out glyphs may point at them; names are unique within a container.
// Copying a container copies its regions without their handles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "defs/color.h"
#include "defs/scalars.h"
#include "gfx/appearance_priority.h"

namespace qm {

class PropertyPath;

struct TextRegion {
    IntPair range;          // [x, y) in glyph positions, or unset
    std::string font;       // the font name, "" for the text's font
    IntPair offset;         // game pixels added when drawing; unset reads as (0, 0)
    Color active;           // tint while the text's owner is selected
    Color activeBackground; // background behind each glyph then
    Color inactive;         // tint otherwise
    Color inactiveBackground;
    bool changed = false; // set by edits and writes; read by whoever caches regions
};

struct TextAppearance;

struct TextRegionEntry {
    std::string name;
    TextRegion region;
    bool inherited = false;          // copied from the appearance above; refreshed by inheritance
    ElementRef handle;               // the cached "text region" handle
    TextAppearance* owner = nullptr; // whose regions it is in, set when its handle is made
};

struct TextRegionContainer {
    TextRegionContainer() = default;
    TextRegionContainer(const TextRegionContainer& other);
    TextRegionContainer& operator=(const TextRegionContainer& other);

    std::vector<std::unique_ptr<TextRegionEntry>> entries; // sorted by range start
};

inline int32_t regionStart(const TextRegion& region) {
    return region.range.x == kUnsetInteger ? 0 : region.range.x;
}
inline bool regionHasRange(const TextRegion& region) {
    return region.range.x != kUnsetInteger;
}

// The entry of that name, or null.
TextRegionEntry* findRegion(TextRegionContainer& container, const char* name);
// The entry of that name, created (empty) at the end when there is none.
TextRegionEntry& findOrAddRegion(TextRegionContainer& container, const char* name);
// Puts the entries in start order again (stable).
void sortRegions(TextRegionContainer& container);

// The region a glyph at 1-based position c belongs to, or null; regions have stable
// addresses while the container is not edited. The scan keeps a running index so that a
// walk over increasing positions reads each region a bounded number of times.
struct RegionScan {
    const TextRegionContainer* container = nullptr;
    std::size_t skip = 0; // regions before it end before every later position
};
const TextRegion* regionAt(RegionScan& scan, int32_t position);

// Edits of the text: an insert of count glyphs at glyph index at, and the deletion of
// glyphs [first, end). Regions move, grow, shrink or disappear with their glyphs; every
// region touched is marked changed. The removed entries' handles are handed to stale.
using StaleRegionHandle = void (*)(ElementRef& handle);
void shiftRegionsForInsert(TextRegionContainer& container, int32_t at, int32_t count);
void shiftRegionsForDelete(TextRegionContainer& container, int32_t first, int32_t end,
                           StaleRegionHandle stale);

// The region block: RANGE "[i,i)", FONT, OFFSET "(i,i)" and the four colors, key at depth.
void readTextRegion(TextRegion& region, PropertyPath& path, uint32_t depth);
// "Invalid region range" unless 1 <= start < end.
void checkRegionRange(const IntPair& range);

} // namespace qm
