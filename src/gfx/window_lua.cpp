/*
 * Exposes the Window script global as an element whose reads and writes go to the requested
 * WindowConfig, so a script reads back what it wrote before the frame loop applies it. windowIndex
 * and windowNewIndex both resolve the key through checkField; a write validates its value, stores
 * it, and then sets the change bit 1 << field. That bit works only because WindowField order
 * matches the WindowChange bits (title 0 gives 1, letterbox 5 gives 32). Any failed write raises
 * before the store and before the bit is set.
 */
#include "gfx/window_lua.h"

#include <SDL_image.h>

#include <cstring>
#include <string>

#include "core/name_table.h"
#include "gfx/window.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "script/paths.h"

namespace qm {
namespace {

WindowSettings& settings() {
    return graphicsState().settings;
}

enum WindowField {
    FIELD_TITLE,
    FIELD_ICON,
    FIELD_WIDTH,
    FIELD_HEIGHT,
    FIELD_SCALE,
    FIELD_LETTERBOX
};

// Same order as WindowField, since checkField turns the position in this list into the field.
constexpr const char* kFieldNames[] = {"title", "icon", "width", "height", "scale", "letterbox"};

// The field named by argument 2; "Invalid index" for anything else.
WindowField checkField(lua_State* L) {
    size_t length = 0;
    // Non-string keys, numbers included, get no lookup and end in the argument error.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
    int field = key ? wordIndex(std::string_view(key, length), kFieldNames) : -1;
    if (field < 0) luaL_argerror(L, 2, "Invalid index");
    return static_cast<WindowField>(field);
}

int windowIndex(lua_State* L) {
    checkElement(L, 1, kWindowType);
    const WindowConfig& c = settings().requested;
    switch (checkField(L)) {
    case FIELD_TITLE:
        lua_pushlstring(L, c.title.data(), c.title.size());
        break;
    case FIELD_ICON:
        // The path is given back as the script wrote it, not the resolved path.
        if (c.icon)
            lua_pushlstring(L, c.icon->data(), c.icon->size());
        else
            lua_pushnil(L);
        break;
    case FIELD_WIDTH:
        lua_pushinteger(L, c.width);
        break;
    case FIELD_HEIGHT:
        lua_pushinteger(L, c.height);
        break;
    case FIELD_SCALE:
        lua_pushinteger(L, c.scale);
        break;
    case FIELD_LETTERBOX:
        lua_pushboolean(L, c.letterbox);
        break;
    }
    return 1;
}

void setIcon(lua_State* L, WindowConfig& c) {
    // nil clears both the path and the decoded surface.
    if (lua_isnil(L, 3)) {
        c.icon.reset();
        c.iconImage.reset();
        return;
    }
    // Only real strings pass; a number is rejected rather than converted.
    if (lua_type(L, 3) != LUA_TSTRING) luaL_argerror(L, 3, "string or nil");
    std::string path = resolvePath(lua_tostring(L, 3));
    SDL_Surface* image = IMG_Load(path.c_str());
    // The config is changed only after the image loaded, so a failed load leaves the old icon in
    // place.
    if (!image) luaL_error(L, "Icon load error: %s", SDL_GetError());
    c.icon = lua_tostring(L, 3);
    // The old surface is freed only once no copy holds it; the applied copy keeps it until the
    // next apply.
    c.iconImage = SurfaceHandle(image, SDL_FreeSurface);
}

// A size is checked together with the two other requested values; a rejected value
// leaves the requested settings as they were.
void setSize(lua_State* L, WindowConfig& c, WindowField field) {
    // The full 64-bit range is accepted here so windowSizeProblem, not the conversion, decides
    // what is too small or too large.
    int64_t value = checkClampedInteger(L, 3, INT64_MIN, INT64_MAX);
    // The check needs the new value together with the two current ones; with width 16, height 14,
    // scale 3, writing scale 0 gives "Window scale can't be less than one" and nothing changes.
    int64_t width = c.width, height = c.height, scale = c.scale;
    int64_t& target = field == FIELD_WIDTH ? width : field == FIELD_HEIGHT ? height : scale;
    target = value;
    if (const char* problem = windowSizeProblem(width, height, scale)) {
        lua_pushfstring(L, problem, kFieldNames[field]);
        luaL_argerror(L, 3, lua_tostring(L, -1));
    }
    c.width = static_cast<int32_t>(width);
    c.height = static_cast<int32_t>(height);
    c.scale = static_cast<int32_t>(scale);
}

int windowNewIndex(lua_State* L) {
    checkElement(L, 1, kWindowType);
    WindowField field = checkField(L);
    WindowConfig& c = settings().requested;
    switch (field) {
    case FIELD_TITLE:
        // luaL_checkstring also accepts a number and stores it as its string form.
        c.title = luaL_checkstring(L, 3);
        break;
    case FIELD_ICON:
        setIcon(L, c);
        break;
    case FIELD_WIDTH:
    case FIELD_HEIGHT:
    case FIELD_SCALE:
        setSize(L, c, field);
        break;
    case FIELD_LETTERBOX:
        // Any value is accepted; only nil and false turn letterbox off.
        c.letterbox = lua_toboolean(L, 3);
        break;
    }
    // The bit is set even when the value did not change; applyWindowChanges skips geometry that
    // ends up the same.
    settings().changes |= static_cast<uint8_t>(1u << field);
    return 0;
}

} // namespace

const ElementType kWindowType = [] {
    ElementType type;
    type.name = "window";
    type.index = windowIndex;
    type.newindex = windowNewIndex;
    return type;
}();

void registerWindowGlobal(lua_State* L) {
    // Each registration starts from defaults, including a pending recentre.
    settings() = WindowSettings{};
    registerElementType(L, kWindowType);
    newElement(L, kWindowType, &settings());
    lua_setglobal(L, "Window");
}

} // namespace qm
