/*
 * Reads the TEXT block of an appearance and merges it with an appearance above it. It also keeps
 * the default position tied to the margin and maps alignment and wrap words to their enum values.
 * Each value is paired with a priority: definition reads set it to explicit, and inheritance fills
 * only slots whose priority takes inherited values, marking them inherited. Changes reach layouts
 * through the changes counter, and noteTextAppearanceChanged additionally calls the owner's hook.
 * Copy assignment moves values but never the handles or hook.
 */
#include "text/text_appearance.h"

#include <cstring>

#include "core/error.h"
#include "core/name_table.h"
#include "defs/key_table.h"
#include "defs/property_site.h"
#include "defs/scalars.h"
#include "gfx/viewport_lua.h"
#include "script/element.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "663F0F4F871EAA8";

constexpr const char* kAlignmentWords[] = {"LEFT", "RIGHT", "CENTER"};
constexpr const char* kWrapWords[] = {"NONE", "LINES", "WORDS"};

// Word values count from 1: 0 is "not set".
bool wordValue(const char* word, std::span<const char* const> words, int32_t& value) {
    int index = wordIndex(word, words);
    if (index < 0) return false;
    value = index + 1;
    return true;
}

const char* indexWord(int32_t value, std::span<const char* const> words) {
    // Returns null for 0 (unset) and for any value outside the word list.
    if (value < 1 || value > static_cast<int32_t>(words.size())) return nullptr;
    return words[static_cast<std::size_t>(value) - 1];
}

// A word-valued key: an unknown word is "Failed to interpret <word>", a second value the
// overwrite notice.
void readWord(PropertyPath& path, uint32_t depth, bool (*parse)(const char*, int32_t&),
              int32_t& value, uint8_t& priority) {
    const char* word = propertyValue(path, depth);
    int32_t parsed = 0;
    // A failed parse is reported through failInterpret. A repeated key warns, but the later word
    // still wins.
    if (!parse(word, parsed)) failInterpret(word);
    if (priority != PRIORITY_UNSET) warnOverwrite();
    value = parsed;
    priority = PRIORITY_EXPLICIT;
}

void readFontName(TextAppearance& a, PropertyPath& path, uint32_t depth) {
    const char* name = propertyValue(path, depth);
    if (a.fontPriority != PRIORITY_UNSET) warnOverwrite();
    a.font = name;
    // The report context is kept so that later problems with this font name can point at the line
    // that named it.
    a.fontSite = currentPropertySite().context;
    a.fontPriority = PRIORITY_EXPLICIT;
}

void readPosition(TextAppearance& a, PropertyPath& path, uint32_t depth) {
    // Any position already stored, explicit or inherited, draws the overwrite notice. A default
    // position does not.
    if (!a.positionIsDefault) warnOverwrite();
    ViewportPosition position;
    readViewportPosition(path, depth, position);
    a.position = position;
    a.positionIsDefault = false;
    a.positionPriority = PRIORITY_EXPLICIT;
}

void readLineHeight(TextAppearance& a, PropertyPath& path, uint32_t depth) {
    int32_t height = kUnsetInteger;
    readInteger(path, depth, height);
    // The check comes before the notice and the assignment, so zero or a negative height leaves
    // the earlier value in place.
    if (height < 1) RAISE(ERROR_RECOVERABLE, "Line height not positive");
    if (a.lineHeightPriority != PRIORITY_UNSET) warnOverwrite();
    a.lineHeight = height;
    a.lineHeightPriority = PRIORITY_EXPLICIT;
}

void readMargin(TextAppearance& a, PropertyPath& path, uint32_t depth) {
    // Margin reads give no overwrite notice. The default position is rebuilt afterwards so it
    // follows the new margin.
    readViewportLength(path, depth, a.margin, AXIS_HORIZONTAL, false, false);
    a.marginPriority = PRIORITY_EXPLICIT;
    syncDefaultPosition(a);
}

// REGIONS: one block per region name, the region's keys below it.
void readRegions(TextAppearance& a, PropertyPath& path, uint32_t depth) {
    TextRegionEntry& entry = findOrAddRegion(a.regions, propertyValue(path, depth));
    // Marking the entry as not inherited keeps inheritRegions from replacing it later.
    entry.inherited = false;
    readTextRegion(entry.region, path, depth + 2);
    // The container is re-sorted after every region read, so it stays ordered even while blocks
    // arrive one at a time.
    sortRegions(a.regions);
}

void readPrioritizedColor(PrioritizedColor& color, PropertyPath& path, uint32_t depth) {
    readColor(path, depth, color.color, true);
    color.priority = PRIORITY_EXPLICIT;
}

constexpr KeyReader<TextAppearance> kTextKeys[] = {
    {"FONT", readFontName},
    {"ALIGNMENT",
     [](TextAppearance& a, PropertyPath& p, uint32_t d) {
         readWord(p, d, alignmentOf, a.alignment, a.alignmentPriority);
     }},
    {"POSITION", readPosition},
    {"LINE_HEIGHT", readLineHeight},
    {"CURSOR", [](TextAppearance& a, PropertyPath& p,
                  uint32_t d) { readCursorAppearance(a.cursor, p, d + 1); }},
    {"MARGIN", readMargin},
    {"WRAP", [](TextAppearance& a, PropertyPath& p,
                uint32_t d) { readWord(p, d, wrapOf, a.wrap, a.wrapPriority); }},
    {"REGIONS", readRegions},
    {"PLACEHOLDER_COLOR", [](TextAppearance& a, PropertyPath& p,
                             uint32_t d) { readPrioritizedColor(a.placeholderColor, p, d); }},
    {"ACTIVE_COLOR", [](TextAppearance& a, PropertyPath& p,
                        uint32_t d) { readPrioritizedColor(a.colors.active, p, d); }},
    {"INACTIVE_COLOR", [](TextAppearance& a, PropertyPath& p,
                          uint32_t d) { readPrioritizedColor(a.colors.inactive, p, d); }},
};

template <class T>
void inheritValue(T& value, uint8_t& priority, const T& above, uint8_t abovePriority) {
    // Nothing is taken when the value above is unset or when takesInherited says the own priority
    // outranks inheritance.
    if (abovePriority == PRIORITY_UNSET || !takesInherited(priority)) return;
    value = above;
    priority = PRIORITY_INHERITED;
}

void inheritColor(PrioritizedColor& color, const PrioritizedColor& above) {
    inheritValue(color.color, color.priority, above.color, above.priority);
}

void inheritPosition(TextAppearance& a, const TextAppearance& above) {
    // A default position above is never copied; the own default is rebuilt from the margin
    // instead.
    if (above.positionIsDefault) return;
    if (!a.positionIsDefault && !takesInherited(a.positionPriority)) return;
    a.position = above.position;
    // The stamp is zeroed, as in copy assignment, so the copy does not carry the source's stamp.
    a.position.stamp = 0;
    a.positionIsDefault = false;
    a.positionPriority = PRIORITY_INHERITED;
}

void inheritRegions(TextRegionContainer& regions, const TextRegionContainer& above) {
    for (const auto& source : above.entries) {
        TextRegionEntry* own = findRegion(regions, source->name.c_str());
        // Regions read from a definition are kept. Regions taken from above before are refreshed,
        // and missing ones are added.
        if (own && !own->inherited) continue;
        if (!own) own = &findOrAddRegion(regions, source->name.c_str());
        own->region = source->region;
        // Marked changed so that consumers of the region redo their work with the copied data.
        own->region.changed = true;
        own->inherited = true;
    }
    // Regions added here are appended, so the container is sorted again once all of them are in.
    sortRegions(regions);
}

} // namespace

TextAppearance::TextAppearance() {
    // Makes the position (margin, margin) from the start. With no margin that is (0, 0).
    syncDefaultPosition(*this);
}

// Members start from their defaults, and the assignment then copies the values. changes ends at 1,
// and the hook and handles stay empty.
TextAppearance::TextAppearance(const TextAppearance& other) {
    *this = other;
}

// Everything but the hook and the handles, which belong to one record.
TextAppearance& TextAppearance::operator=(const TextAppearance& other) {
    if (this == &other) return *this;
    colors = other.colors;
    placeholderColor = other.placeholderColor;
    font = other.font;
    fontSite = other.fontSite;
    fontPriority = other.fontPriority;
    alignment = other.alignment;
    alignmentPriority = other.alignmentPriority;
    position = other.position;
    position.stamp = 0;
    positionIsDefault = other.positionIsDefault;
    positionPriority = other.positionPriority;
    lineHeight = other.lineHeight;
    lineHeightPriority = other.lineHeightPriority;
    cursor = other.cursor;
    margin = other.margin;
    marginPriority = other.marginPriority;
    wrap = other.wrap;
    wrapPriority = other.wrapPriority;
    regions = other.regions;
    // The copy bumps its own counter instead of taking the source's, so a layout that compared the
    // old count sees a change.
    ++changes;
    return *this;
}

bool alignmentOf(const char* word, int32_t& alignment) {
    return wordValue(word, kAlignmentWords, alignment);
}
const char* alignmentWord(int32_t alignment) {
    return indexWord(alignment, kAlignmentWords);
}
bool wrapOf(const char* word, int32_t& wrap) {
    return wordValue(word, kWrapWords, wrap);
}
const char* wrapWord(int32_t wrap) {
    return indexWord(wrap, kWrapWords);
}

void noteTextAppearanceChanged(TextAppearance& appearance) {
    ++appearance.changes;
    // The counter is bumped before the hook runs, so the hook already sees the new count.
    if (appearance.onChange) appearance.onChange(appearance, appearance.owner);
}

void syncDefaultPosition(TextAppearance& appearance) {
    if (!appearance.positionIsDefault) return;
    ViewportLength x = appearance.margin;
    // An omitted margin becomes a zero length, so a default position always exists as (0, 0).
    if (lengthIsOmitted(x)) x = ViewportLength{kLengthUncached, 0, 0, 0, 0, AXIS_HORIZONTAL};
    ViewportLength y = x;
    // Both coordinates come from the same length with only the axis changed; for example, a margin
    // of 4 gives the position (4 horizontal, 4 vertical).
    x.axis = AXIS_HORIZONTAL;
    y.axis = AXIS_VERTICAL;
    appearance.position.x = x;
    appearance.position.y = y;
    markChanged(appearance.position);
}

bool hasPosition(const TextAppearance& appearance) {
    return !appearance.positionIsDefault || !lengthIsOmitted(appearance.margin);
}

void readTextAppearance(TextAppearance& appearance, PropertyPath& path, uint32_t depth) {
    readKeyTable<TextAppearance>(kTextKeys, appearance, path, depth);
    // Definition reads bump the counter but do not call the owner's hook.
    ++appearance.changes;
}

void inheritTextAppearance(TextAppearance& a, const TextAppearance& above) {
    inheritColor(a.colors.active, above.colors.active);
    inheritColor(a.colors.inactive, above.colors.inactive);
    inheritColor(a.placeholderColor, above.placeholderColor);
    // This uses the same condition inheritValue uses for the font, so the site always travels with
    // the font name it describes.
    if (above.fontPriority != PRIORITY_UNSET && takesInherited(a.fontPriority))
        a.fontSite = above.fontSite;
    inheritValue(a.font, a.fontPriority, above.font, above.fontPriority);
    inheritValue(a.alignment, a.alignmentPriority, above.alignment, above.alignmentPriority);
    inheritValue(a.lineHeight, a.lineHeightPriority, above.lineHeight, above.lineHeightPriority);
    inheritValue(a.margin, a.marginPriority, above.margin, above.marginPriority);
    inheritValue(a.wrap, a.wrapPriority, above.wrap, above.wrapPriority);
    inheritCursorAppearance(a.cursor, above.cursor);
    // Margin inheritance comes first, so that when the position stays default, syncDefaultPosition
    // rebuilds it from the inherited margin.
    inheritPosition(a, above);
    syncDefaultPosition(a);
    inheritRegions(a.regions, above.regions);
    noteTextAppearanceChanged(a);
}

void staleTextAppearanceHandles(lua_State* L, TextAppearance& appearance) {
    staleCachedElement(L, appearance.handle.ref);
    staleCachedElement(L, appearance.cursorHandle.ref);
    staleCachedElement(L, appearance.regionsHandle.ref);
    // Each region's own handle is staled too, not just the container's.
    for (auto& entry : appearance.regions.entries)
        staleCachedElement(L, entry->handle.ref);
    releaseViewportHandle(L, appearance.positionHandle);
    releaseViewportHandle(L, appearance.marginHandle);
}

} // namespace qm
