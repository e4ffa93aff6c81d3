/*
 * Reads region blocks from definitions, copies containers and keeps the region list in start order
 * while finding the region of a glyph and moving ranges with text edits. Lookups by name are
 * linear over the list. regionAt depends on the start order that sortRegions restores, and the
 * shift functions change ranges in place and mark every moved region changed, so anything caching
 * regions can notice. A delete may remove entries, handing their handles out before they are
 * freed.
 */
#include "text/text_region.h"

#include <algorithm>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/scan_format.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "8B16F91676C4E74";

// The range is checked before it is stored, so a bad block raises and leaves any earlier range
// untouched; a second RANGE key warns and replaces the first.
void readRange(TextRegion& region, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    IntPair range;
    scanFormat(text, "[i,i)", &range.x, &range.y);
    checkRegionRange(range);
    if (regionHasRange(region)) warnOverwrite();
    region.range = range;
}

void readFont(TextRegion& region, PropertyPath& path, uint32_t depth) {
    const char* name = propertyValue(path, depth);
    if (!region.font.empty()) warnOverwrite();
    region.font = name;
}

void readRegionColor(Color& color, PropertyPath& path, uint32_t depth) {
    readColor(path, depth, color, true);
}

constexpr KeyReader<TextRegion> kRegionKeys[] = {
    {"RANGE", readRange},
    {"FONT", readFont},
    {"OFFSET", [](TextRegion& r, PropertyPath& p, uint32_t d) { readPair(p, d, r.offset); }},
    {"ACTIVE_COLOR",
     [](TextRegion& r, PropertyPath& p, uint32_t d) { readRegionColor(r.active, p, d); }},
    {"ACTIVE_BG_COLOR",
     [](TextRegion& r, PropertyPath& p, uint32_t d) { readRegionColor(r.activeBackground, p, d); }},
    {"INACTIVE_COLOR",
     [](TextRegion& r, PropertyPath& p, uint32_t d) { readRegionColor(r.inactive, p, d); }},
    {"INACTIVE_BG_COLOR", [](TextRegion& r, PropertyPath& p,
                             uint32_t d) { readRegionColor(r.inactiveBackground, p, d); }},
};

// The cached handle is not carried over and the owner is cleared; pushing the copy's handle later
// sets a new owner.
std::unique_ptr<TextRegionEntry> copyEntry(const TextRegionEntry& entry) {
    auto copy = std::make_unique<TextRegionEntry>();
    copy->name = entry.name;
    copy->region = entry.region;
    copy->inherited = entry.inherited;
    copy->owner = nullptr;
    return copy;
}

// Moves a range [start, end) to new bounds, marking the region.
void moveRange(TextRegion& region, int32_t start, int32_t end) {
    region.range = IntPair{start, end};
    region.changed = true;
}

} // namespace

TextRegionContainer::TextRegionContainer(const TextRegionContainer& other) {
    *this = other;
}

TextRegionContainer& TextRegionContainer::operator=(const TextRegionContainer& other) {
    // Without this guard, clearing would destroy the source entries before they were copied.
    if (this == &other) return *this;
    entries.clear();
    for (const auto& entry : other.entries)
        entries.push_back(copyEntry(*entry));
    return *this;
}

TextRegionEntry* findRegion(TextRegionContainer& container, const char* name) {
    for (auto& entry : container.entries)
        if (entry->name == name) return entry.get();
    return nullptr;
}

TextRegionEntry& findOrAddRegion(TextRegionContainer& container, const char* name) {
    if (TextRegionEntry* found = findRegion(container, name)) return *found;
    auto entry = std::make_unique<TextRegionEntry>();
    entry->name = name;
    container.entries.push_back(std::move(entry));
    return *container.entries.back();
}

void sortRegions(TextRegionContainer& container) {
    // Unset ranges count as start 0, so they sort ahead of every set range.
    std::stable_sort(container.entries.begin(), container.entries.end(),
                     [](const auto& a, const auto& b) {
                         return regionStart(a->region) < regionStart(b->region);
                     });
}

// Entries are in start order, so the walk stops at the first start beyond the position, and a
// later hit replaces an earlier one: the last covering region with the largest start wins. skip
// only moves past leading entries that are unset or end at or before the position, which holds
// only if positions increase. Example, regions [1,3) and [2,5): position 2 finds the second;
// position 4 moves skip past the first, since 3 <= 4, and finds the second again.
const TextRegion* regionAt(RegionScan& scan, int32_t position) {
    const auto& entries = scan.container->entries;
    const TextRegion* found = nullptr;
    for (std::size_t i = scan.skip; i < entries.size(); ++i) {
        const TextRegion& region = entries[i]->region;
        if (!regionHasRange(region)) {
            if (!found) scan.skip = i + 1;
            continue;
        }
        if (region.range.x > position) break;
        if (position < region.range.y) {
            found = &region;
        } else if (!found) {
            scan.skip = i + 1;
        }
    }
    return found;
}

void shiftRegionsForInsert(TextRegionContainer& container, int32_t at, int32_t count) {
    if (count <= 0) return;
    // at is a 0-based glyph index, so first is the 1-based position of the first inserted glyph.
    int32_t first = at + 1;
    for (auto& entry : container.entries) {
        TextRegion& region = entry->region;
        if (!regionHasRange(region)) continue;
        // A region starting after the insert moves whole; one that covers the insert point or
        // starts there grows. Example, count 3 at index 1 (first 2): [2,5) becomes [2,8), [3,5)
        // becomes [6,8), and [1,2) is unchanged.
        if (region.range.x > first) {
            moveRange(region, region.range.x + count, region.range.y + count);
        } else if (first < region.range.y) {
            moveRange(region, region.range.x, region.range.y + count);
        }
    }
}

// Positions first..last (1-based, inclusive) go away. A region keeps the glyphs it had
// before and after them; one that started among them starts where they began.
void shiftRegionsForDelete(TextRegionContainer& container, int32_t first, int32_t end,
                           StaleRegionHandle stale) {
    // from and to are the first and last deleted 1-based positions; a region whose end is at or
    // before from lies wholly before them.
    int32_t from = first + 1;
    int32_t to = end; // last deleted position
    int32_t removed = end - first;
    if (removed <= 0) return;
    auto& entries = container.entries;
    for (std::size_t i = 0; i < entries.size();) {
        TextRegion& region = entries[i]->region;
        int32_t start = region.range.x, stop = region.range.y;
        if (!regionHasRange(region) || stop <= from) {
            ++i;
            continue;
        }
        if (start > to) {
            moveRange(region, start - removed, stop - removed);
            ++i;
            continue;
        }
        // before and after count the region's glyphs on each side of the deleted ones. Example,
        // first 3 and end 5 (from 4, to 5, removed 2): [2,8) keeps 2 and 2 and becomes [2,6);
        // [5,9) keeps 0 and 3 and becomes [4,7).
        int32_t before = std::max(0, std::min(stop, from) - start);
        int32_t after = std::max(0, stop - std::max(start, to + 1));
        int32_t newStart = std::min(start, from);
        // The handle is handed out before the entry is freed, and i stays put because erase moves
        // the next entry into slot i.
        if (before + after == 0 || newStart < 1) {
            if (stale) stale(entries[i]->handle);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        moveRange(region, newStart, newStart + before + after);
        ++i;
    }
    // Starts have moved, so start order is restored.
    sortRegions(container);
}

void checkRegionRange(const IntPair& range) {
    // Start must be at least 1 and below the end, e.g. [2,2) and [0,3) are rejected.
    if (range.x < 1 || range.x >= range.y) RAISE(ERROR_RECOVERABLE, "Invalid region range");
}

void readTextRegion(TextRegion& region, PropertyPath& path, uint32_t depth) {
    // A key that no reader in the table handles fails interpretation.
    if (!tryKeyTable<TextRegion>(kRegionKeys, region, path, depth))
        failInterpretAs(propertyKey(path, depth), "Color name");
}

} // namespace qm
