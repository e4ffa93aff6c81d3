/*
 * Reads a mint appearance from definitions, inherits its values from a default above it and
 * exposes it to Lua as the "mint appearance" element. Values from a definition, and colours set by
 * scripts, are marked explicit, so inheritance leaves them alone. Changes reach the owner through
 * tellOwner: the colour setters call it directly, and the text appearance and border call it
 * through the callbacks that bindMintAppearance installs. inheritMintAppearance raises the
 * inheriting flag around its copying, which keeps those callbacks silent. Releasing the element
 * stales the cached handles of the text and border parts.
 */
#include "menu/mint_appearance.h"

#include <lua.hpp>

#include "defs/color.h"
#include "defs/color_lua.h"
#include "defs/key_table.h"
#include "script/element.h"
#include "text/text_lua.h"

namespace qm {
namespace {

// Nothing is reported while inheriting, or when no hook is bound, as in a copy.
void tellOwner(MintAppearance& appearance) {
    if (!appearance.inheriting && appearance.onChange)
        appearance.onChange(appearance, appearance.owner);
}

// A background read from a definition is explicit, so a later inheritance never overwrites it.
void readBackground(PrioritizedColor& color, PropertyPath& path, uint32_t depth) {
    readColor(path, depth, color.color, true);
    color.priority = PRIORITY_EXPLICIT;
}

constexpr KeyReader<MintAppearance> kAppearanceKeys[] = {
    {"TEXT",
     [](MintAppearance& a, PropertyPath& p, uint32_t d) { readTextAppearance(a.text, p, d + 1); }},
    {"BORDER",
     [](MintAppearance& a, PropertyPath& p, uint32_t d) { readBorder(a.border, p, d + 1); }},
    {"ACTIVE_COLOR", [](MintAppearance& a, PropertyPath& p,
                        uint32_t d) { readBackground(a.background.active, p, d); }},
    {"INACTIVE_COLOR", [](MintAppearance& a, PropertyPath& p,
                          uint32_t d) { readBackground(a.background.inactive, p, d); }},
};

// Nothing is taken when the value above is unset or the own priority refuses inheritance. A taken
// value is marked inherited, so a later inheritance may replace it again.
void inheritBackground(PrioritizedColor& own, const PrioritizedColor& above) {
    if (above.priority == PRIORITY_UNSET || !takesInherited(own.priority)) return;
    own.color = above.color;
    own.priority = PRIORITY_INHERITED;
}

// The element is the first argument; the setters find the assigned value at index 3.
MintAppearance& appearanceAt(lua_State* L) {
    return *static_cast<MintAppearance*>(checkElement(L, 1, kMintAppearanceType)->record);
}

MintAppearance& of(void* record) {
    return *static_cast<MintAppearance*>(record);
}

int getText(lua_State* L, void* record) {
    pushTextAppearance(L, of(record).text);
    return 1;
}
int getBorder(lua_State* L, void* record) {
    pushBorderAppearance(L, of(record).border);
    return 1;
}
int getActive(lua_State* L, void* record) {
    pushColor(L, of(record).background.active.color);
    return 1;
}
int getInactive(lua_State* L, void* record) {
    pushColor(L, of(record).background.inactive.color);
    return 1;
}

// A colour that ends up absent after the assignment returns to unset priority, so the next
// inheritance can fill it.
void writeBackground(lua_State* L, PrioritizedColor& color) {
    assignColor(L, 3, color.color, true, true);
    color.priority = color.color.present ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
}

int setActive(lua_State* L) {
    MintAppearance& a = appearanceAt(L);
    writeBackground(L, a.background.active);
    tellOwner(a);
    return 0;
}
int setInactive(lua_State* L) {
    MintAppearance& a = appearanceAt(L);
    writeBackground(L, a.background.inactive);
    tellOwner(a);
    return 0;
}

// kFields and kGetters are parallel arrays: field i is read by getter i. The mask gives setters
// only to the two colours.
constexpr const char* kFields[] = {"text", "border", "activeColor", "inactiveColor"};
constexpr FieldGetter kGetters[] = {getText, getBorder, getActive, getInactive};
constexpr MaskEntry kMask[] = {
    {"activeColor", 0, setActive},
    {"inactiveColor", 0, setInactive},
};

// Staling the text and border handles on release keeps them from pointing into an appearance that
// has gone.
void releaseHandles(lua_State* L, ElementUserdata* element) {
    MintAppearance& a = of(element->record);
    staleTextAppearanceHandles(L, a.text);
    staleBorderHandles(L, a.border);
}

} // namespace

// Only the values and kind are copied; the hook, owner, inheriting flag and handle keep their
// defaults.
MintAppearance::MintAppearance(const MintAppearance& other)
    : background(other.background), text(other.text), border(other.border), kind(other.kind) {}

// The text appearance and border store this record's address as their owner, and their callbacks
// cast it back to report through tellOwner. The record must therefore stay at the same address
// while it is bound.
void bindMintAppearance(MintAppearance& appearance, int32_t kind, MintAppearanceHook hook,
                        void* owner) {
    appearance.kind = kind;
    appearance.onChange = hook;
    appearance.owner = owner;
    appearance.text.owner = &appearance;
    appearance.text.onChange = [](TextAppearance&, void* a) {
        tellOwner(*static_cast<MintAppearance*>(a));
    };
    appearance.border.owner = &appearance;
    appearance.border.onChange = [](void* a) { tellOwner(*static_cast<MintAppearance*>(a)); };
}

void readMintAppearance(MintAppearance& appearance, PropertyPath& path, uint32_t depth) {
    readKeyTable<MintAppearance>(kAppearanceKeys, appearance, path, depth);
}

void inheritMintAppearance(MintAppearance& appearance, const MintAppearance& above) {
    // Inheriting a text or border value can fire their change callbacks; with the flag set,
    // tellOwner drops those reports.
    appearance.inheriting = true;
    inheritBackground(appearance.background.active, above.background.active);
    inheritBackground(appearance.background.inactive, above.background.inactive);
    inheritTextAppearance(appearance.text, above.text);
    inheritBorder(appearance.border, above.border);
    appearance.inheriting = false;
}

void staleMintAppearanceHandles(lua_State* L, MintAppearance& appearance) {
    // The appearance's own cached element is staled along with the nested text and border handles.
    staleCachedElement(L, appearance.handle.ref);
    staleTextAppearanceHandles(L, appearance.text);
    staleBorderHandles(L, appearance.border);
}

// The element type is built once, during static initialisation, from the shared text element type
// with the release hook added.
const ElementType kMintAppearanceType = [] {
    ElementType type = textElementType("mint appearance", kFields, kGetters, kMask);
    type.release = releaseHandles;
    return type;
}();

void pushMintAppearance(lua_State* L, MintAppearance& appearance) {
    pushCachedElement(L, appearance.handle.ref, kMintAppearanceType, &appearance);
}

} // namespace qm
