#pragma once
// The script element types of texts: "text buffer", "text appearance", "cursor
// appearance", "text region container" and "text region".
//
// Each is a sub-element handle over a part of its owner (an item that shows a text): the
// buffer, the appearance, the appearance's cursor and regions, one region. Handles are
// cached in the parts (ElementRef) so repeated reads give the same handle; the owner
// stales them when the part goes away (staleTextBufferHandle,
// staleTextAppearanceHandles), and removing a region stales its handle. Writes of the
// appearance types give priority 8 and report the change through
// noteTextAppearanceChanged, which also reaches the owner's hook. Unknown keys, and writes
// of read-only fields, raise "Invalid index".
#include <lua.hpp>

#include <span>

#include "script/element.h"

namespace qm {

struct EditableText;
struct TextAppearance;

extern const ElementType kTextBufferType;
extern const ElementType kTextAppearanceType;
extern const ElementType kCursorAppearanceType;
extern const ElementType kTextRegionContainerType;
extern const ElementType kTextRegionType;

void pushTextBuffer(lua_State* L, EditableText& buffer);
void pushTextAppearance(lua_State* L, TextAppearance& appearance);

// __newindex of the text types: the mask's setter, or "Invalid index".
int textNewIndex(lua_State* L);
// A string field that may be nil: "string or nil" for argument 3 otherwise; null for nil.
const char* optionalString(lua_State* L, const char* expected);

// The types share their handlers: generic reads, masked writes, plain handle release.
constexpr ElementType textElementType(const char* name, std::span<const char* const> fields,
                                      std::span<const FieldGetter> getters,
                                      std::span<const MaskEntry> mask,
                                      std::span<const luaL_Reg> methods = {}) {
    return ElementType{.name = name,
                       .index = elementIndex,
                       .newindex = textNewIndex,
                       .gc = elementGc,
                       .fieldNames = fields,
                       .fieldGetters = getters,
                       .mask = mask,
                       .methods = methods};
}

} // namespace qm
