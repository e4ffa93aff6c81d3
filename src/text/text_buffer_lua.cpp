/*
 * Exposes an EditableText to Lua as the "text buffer" element. It has read-only width and height,
 * writable string, placeholder, cursorIndex and readOnly fields, and Insert and Delete methods.
 * Field setters read the new value from stack index 3, while the methods take their argument at
 * index 2 after the buffer. All edits go through the editable-text functions rather than touching
 * the string directly.
 */
#include <lua.hpp>

#include "script/element.h"
#include "script/lua_util.h"
#include "text/editable_text.h"
#include "text/text_layout.h"
#include "text/text_lua.h"

namespace qm {
namespace {

EditableText& bufferAt(lua_State* L) {
    return *static_cast<EditableText*>(checkElement(L, 1, kTextBufferType)->record);
}

int getString(lua_State* L, void* record) {
    lua_pushstring(L, static_cast<EditableText*>(record)->text.c_str());
    return 1;
}
int getPlaceholder(lua_State* L, void* record) {
    lua_pushstring(L, static_cast<EditableText*>(record)->placeholder.c_str());
    return 1;
}
int getCursorIndex(lua_State* L, void* record) {
    lua_pushinteger(L, cursorIndex(*static_cast<EditableText*>(record)));
    return 1;
}
int getWidth(lua_State* L, void* record) {
    EditableText& buffer = *static_cast<EditableText*>(record);
    // A buffer with no layout yet reports a width of 0, and likewise a height of 0.
    lua_pushinteger(L, buffer.layout ? textWidth(*buffer.layout) : 0);
    return 1;
}
int getHeight(lua_State* L, void* record) {
    EditableText& buffer = *static_cast<EditableText*>(record);
    lua_pushinteger(L, buffer.layout ? textHeight(*buffer.layout) : 0);
    return 1;
}
int getReadOnly(lua_State* L, void* record) {
    lua_pushboolean(L, static_cast<EditableText*>(record)->readOnly);
    return 1;
}

int setString(lua_State* L) {
    EditableText& buffer = bufferAt(L);
    setText(buffer, luaL_checkstring(L, 3));
    return 0;
}
int setPlaceholderField(lua_State* L) {
    EditableText& buffer = bufferAt(L);
    setPlaceholder(buffer, luaL_checkstring(L, 3));
    return 0;
}
int setCursorIndexField(lua_State* L) {
    EditableText& buffer = bufferAt(L);
    setCursorIndex(buffer, checkInt32(L, 3));
    return 0;
}
int setReadOnly(lua_State* L) {
    // Any Lua value other than nil or false turns read-only on.
    bufferAt(L).readOnly = lua_toboolean(L, 3);
    return 0;
}

int insertMethod(lua_State* L) {
    EditableText& buffer = bufferAt(L);
    size_t length = 0;
    // The explicit length is passed, so text containing embedded NUL bytes is inserted whole.
    const char* text = luaL_checklstring(L, 2, &length);
    textInsert(buffer, text, length);
    return 0;
}
int deleteMethod(lua_State* L) {
    EditableText& buffer = bufferAt(L);
    int32_t count = checkInt32(L, 2);
    // A count of zero or less raises an argument error before textDelete is reached.
    if (count <= 0) return luaL_argerror(L, 2, "Cannot delete nonpositive number of characters");
    textDelete(buffer, count, true);
    return 0;
}

constexpr const char* kFieldNames[] = {"string", "placeholder", "cursorIndex",
                                       "width",  "height",      "readOnly"};
constexpr FieldGetter kFieldGetters[] = {getString, getPlaceholder, getCursorIndex,
                                         getWidth,  getHeight,      getReadOnly};
constexpr MaskEntry kMask[] = {
    {"string", 0, setString},
    {"placeholder", 0, setPlaceholderField},
    {"cursorIndex", 0, setCursorIndexField},
    {"readOnly", 0, setReadOnly},
};
// Methods are called on a buffer, so argument 1 is the buffer and the real argument is 2.
constexpr luaL_Reg kMethods[] = {{"Insert", insertMethod}, {"Delete", deleteMethod}};

} // namespace

const ElementType kTextBufferType =
    textElementType("text buffer", kFieldNames, kFieldGetters, kMask, kMethods);

void pushTextBuffer(lua_State* L, EditableText& buffer) {
    pushCachedElement(L, buffer.handle.ref, kTextBufferType, &buffer);
}

} // namespace qm
