/*
 * Exposes viewport lengths, positions, dimensions and rectangles that belong to engine elements to
 * Lua as userdata handles. Each handle holds a kind and points to a record that its composite and
 * component handles share; the record holds the owner's data pointer, the registry references of
 * component handles made on demand, and the owner's change callback. Every access works on a
 * scratch copy of the owner's data: a write edits the copy, validates it, copies it back and calls
 * the callback, so a rejected value leaves the data as it was. Owners keep one handle per value
 * through pushViewportHandle and drop it with releaseViewportHandle, which marks the record stale.
 * The record is freed once garbage collection has taken every handle that uses it.
 */
#include "gfx/viewport_lua.h"

#include <cstring>
#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "F24419A94B6A1DC";

constexpr const char* kLengthName = "viewport length";
constexpr const char* kPositionName = "viewport position";
constexpr const char* kDimensionName = "viewport dimension";
constexpr const char* kRectangleName = "viewport rectangle";
// The four metatable names toViewportHandle accepts as viewport handles.
constexpr const char* kTypeNames[] = {kLengthName, kPositionName, kDimensionName, kRectangleName};

// What the owner's data is.
enum Family { FAMILY_LENGTH, FAMILY_POSITION, FAMILY_RECTANGLE };

// One row per handle kind, indexed by kind. Component kinds directly follow their composite, so
// firstComponent + field index finds a component.
struct KindInfo {
    const char* typeName;
    Family family;
    int32_t firstComponent; // composites: the kind of their first component, else -1
    int slot;               // components: their reference slot in the record, else -1
    ViewportAxis axis;      // lengths: their axis
};

// Rows in kind order: the lone length, then each composite followed by its components (position x,
// y; rectangle position x, y; dimension width, height; rectangle x1, y1, x2, y2). A component's
// slot is its field index in the composite, and for rectangle corners also the corner index.
constexpr KindInfo kKinds[VIEWPORT_KIND_COUNT] = {
    {kLengthName, FAMILY_LENGTH, -1, -1, AXIS_OMITTED},
    {kPositionName, FAMILY_POSITION, VIEWPORT_POSITION_X, -1, AXIS_OMITTED},
    {kLengthName, FAMILY_POSITION, -1, 0, AXIS_HORIZONTAL},
    {kLengthName, FAMILY_POSITION, -1, 1, AXIS_VERTICAL},
    {kPositionName, FAMILY_RECTANGLE, VIEWPORT_RECT_POSITION_X, -1, AXIS_OMITTED},
    {kLengthName, FAMILY_RECTANGLE, -1, 0, AXIS_HORIZONTAL},
    {kLengthName, FAMILY_RECTANGLE, -1, 1, AXIS_VERTICAL},
    {kDimensionName, FAMILY_RECTANGLE, VIEWPORT_WIDTH, -1, AXIS_OMITTED},
    {kLengthName, FAMILY_RECTANGLE, -1, 0, AXIS_HORIZONTAL},
    {kLengthName, FAMILY_RECTANGLE, -1, 1, AXIS_VERTICAL},
    {kRectangleName, FAMILY_RECTANGLE, VIEWPORT_X1, -1, AXIS_OMITTED},
    {kLengthName, FAMILY_RECTANGLE, -1, 0, AXIS_HORIZONTAL},
    {kLengthName, FAMILY_RECTANGLE, -1, 1, AXIS_VERTICAL},
    {kLengthName, FAMILY_RECTANGLE, -1, 2, AXIS_HORIZONTAL},
    {kLengthName, FAMILY_RECTANGLE, -1, 3, AXIS_VERTICAL},
};

// Lengths, whether lone or components, have firstComponent -1.
bool isComposite(int32_t kind) {
    return kKinds[kind].firstComponent >= 0;
}

// Keys a length handle answers to. The first four map through kFieldSlots to unit fields;
// absoluteLength (kAbsoluteField) can only be read and is resolved on reading.
constexpr const char* kLengthFields[] = {"slices", "tiles", "pixels", "screenPixels",
                                         "absoluteLength"};
constexpr int kAbsoluteField = 4;
constexpr int32_t ViewportLength::*kFieldSlots[] = {&ViewportLength::slices, &ViewportLength::tiles,
                                                    &ViewportLength::pixels,
                                                    &ViewportLength::screenPixels};

constexpr const char* kPositionFields[] = {"x", "y"};
constexpr const char* kDimensionFields[] = {"width", "height"};
constexpr const char* kRectangleFields[] = {"x1", "y1", "x2", "y2"};

struct FieldNames {
    const char* const* names;
    int count;
};

// Position and rectangle-position handles both answer to x and y, through the default branch.
FieldNames compositeFields(int32_t kind) {
    switch (kind) {
    case VIEWPORT_DIMENSION:
        return {kDimensionFields, 2};
    case VIEWPORT_RECTANGLE:
        return {kRectangleFields, 4};
    default:
        return {kPositionFields, 2};
    }
}

// The index of the string key at index among names, or -1.
int fieldIndex(lua_State* L, int index, const char* const* names, int count) {
    // The type is checked first because lua_tostring would turn a number key into a string in
    // place. Numbers and other non-string keys give -1.
    if (lua_type(L, index) != LUA_TSTRING) return -1;
    const char* key = lua_tostring(L, index);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(key, names[i]) == 0) return i;
    }
    return -1;
}

// luaL_argerror raises a Lua error and does not return. The unreachable marker lets the function
// be noreturn, so callers need no code after it.
[[noreturn]] void argumentError(lua_State* L, int arg, const char* message) {
    luaL_argerror(L, arg, message);
    __builtin_unreachable();
}

[[noreturn]] void typeError(lua_State* L, int arg, const char* expected) {
    luaL_typerror(L, arg, expected);
    __builtin_unreachable();
}

// Non-viewport values raise a type error. A handle whose record was detached by collection, or
// marked stale because its owner dropped it, raises an argument error, so no gone owner's data is
// reached.
ViewportHandle* checkHandle(lua_State* L, int arg) {
    ViewportHandle* handle = toViewportHandle(L, arg);
    if (!handle) typeError(L, arg, "viewport type");
    if (!handle->record || handle->record->stale) argumentError(L, arg, "Stale viewport type");
    return handle;
}

// ---------------------------------------------------------------------------------------
// Scratch copies of the owner's data

struct Scratch {
    // Only the member matching family is loaded; the others keep their defaults.
    ViewportLength length;
    ViewportPosition position;
    ViewportRectangle rect;
    Family family = FAMILY_LENGTH;
};

// Copies the owner's whole value, including a rectangle's parent pointer and switches. Component
// kinds therefore read and edit their composite's data through this copy.
void loadScratch(const ViewportHandle& handle, Scratch& scratch) {
    scratch.family = kKinds[handle.kind].family;
    void* data = handle.record->data;
    switch (scratch.family) {
    case FAMILY_LENGTH:
        scratch.length = *static_cast<ViewportLength*>(data);
        break;
    case FAMILY_POSITION:
        scratch.position = *static_cast<ViewportPosition*>(data);
        break;
    case FAMILY_RECTANGLE:
        scratch.rect = *static_cast<ViewportRectangle*>(data);
        break;
    }
}

// Checks the copy as the owner's data must always be; raises recoverable errors.
void validateScratch(Scratch& scratch) {
    // A position needs both lengths set. A rectangle gets its omitted corners filled from its
    // parent and is checked against its switches, so the filled corners are what gets written
    // back.
    if (scratch.family == FAMILY_POSITION) requirePosition(scratch.position);
    if (scratch.family == FAMILY_RECTANGLE) completeRectangle(scratch.rect, true);
}

// Validates the copy, then writes it back and tells the owner.
void commitScratch(lua_State* L, ViewportHandle& handle, Scratch& scratch, int arg,
                   const char* fallback) {
    // A failing validation is raised through guard with this argument and fallback text before the
    // write below. The owner's data then stays as it was.
    guard(L, {.arg = arg, .fallback = fallback}, [&] { validateScratch(scratch); });
    ViewportHandleRecord& record = *handle.record;
    switch (scratch.family) {
    case FAMILY_LENGTH:
        *static_cast<ViewportLength*>(record.data) = scratch.length;
        break;
    case FAMILY_POSITION:
        *static_cast<ViewportPosition*>(record.data) = scratch.position;
        break;
    case FAMILY_RECTANGLE:
        *static_cast<ViewportRectangle*>(record.data) = scratch.rect;
        break;
    }
    // The owner hears of the change only after the new value is in place.
    if (record.onChange) record.onChange(L, record.userData);
}

// The length a length kind shows.
ViewportLength lengthOf(int32_t kind, const Scratch& scratch) {
    const ViewportRectangle& rect = scratch.rect;
    switch (kind) {
    case VIEWPORT_LENGTH:
        return scratch.length;
    case VIEWPORT_POSITION_X:
        return scratch.position.x;
    case VIEWPORT_POSITION_Y:
        return scratch.position.y;
    case VIEWPORT_RECT_POSITION_X:
        return rect.x1;
    case VIEWPORT_RECT_POSITION_Y:
        return rect.y1;
    // Width and height are not stored; they are x2 - x1 and y2 - y1. While x1 is omitted the
    // difference leaves x2 as it is, which then holds the size. Example: x1 = 10 PIXELS and x2 = 3
    // TILES + 10 PIXELS give 3 TILES.
    case VIEWPORT_WIDTH:
        return lengthDifference(rect.x2, rect.x1);
    case VIEWPORT_HEIGHT:
        return lengthDifference(rect.y2, rect.y1);
    // Rectangle corner kinds, whose slot is the corner index.
    default:
        return rectangleCorner(rect, kKinds[kind].slot);
    }
}

// Sets the length a length kind shows: the x and y of a rectangle's position move the
// rectangle, its width and height move the far edge, a corner counts as set explicitly.
void setLengthOf(int32_t kind, Scratch& scratch, const ViewportLength& value) {
    ViewportRectangle& rect = scratch.rect;
    ViewportAxis axis = kKinds[kind].axis;
    switch (kind) {
    case VIEWPORT_LENGTH:
        scratch.length = value;
        break;
    case VIEWPORT_POSITION_X:
    case VIEWPORT_POSITION_Y:
        (kind == VIEWPORT_POSITION_X ? scratch.position.x : scratch.position.y) = value;
        markChanged(scratch.position);
        break;
    // Moving the near edge keeps the size, so the far edge moves with it.
    case VIEWPORT_RECT_POSITION_X:
    case VIEWPORT_RECT_POSITION_Y:
        placeRectangleEdge(rect, axis, value);
        break;
    // Only the far edge changes. It becomes the near edge plus the new extent, or the extent
    // itself while the near edge is omitted.
    case VIEWPORT_WIDTH:
    case VIEWPORT_HEIGHT:
        sizeRectangleEdge(rect, axis, value);
        break;
    default:
        // Clearing filled keeps the next completeRectangle from replacing this corner with the
        // parent's. markChanged clears the stamp so the corner is resolved again.
        rectangleCorner(rect, kKinds[kind].slot) = value;
        rect.filled[kKinds[kind].slot] = 0;
        markChanged(rect);
        break;
    }
}

// A length taken over into a field of another axis; its cached pixels no longer apply.
ViewportLength withAxis(ViewportLength length, ViewportAxis axis) {
    // An omitted length keeps axis 0 and so stays omitted.
    if (lengthIsOmitted(length)) return length;
    length.axis = axis;
    // Slices depend on the reference extent along the axis, so the old pixels no longer apply. An
    // infinite length's absolute is its marker and is kept.
    if (!lengthIsInfinite(length)) length.absolute = kLengthUncached;
    return length;
}

// The pair of lengths a position or dimension handle stands for.
void pairOf(int32_t kind, const Scratch& scratch, ViewportLength& a, ViewportLength& b) {
    // Relies on a pair composite's two components directly following it in kind order. It is never
    // called for whole rectangles.
    a = lengthOf(kind + 1, scratch); // its first component's kind follows it
    b = lengthOf(kind + 2, scratch);
}

// ---------------------------------------------------------------------------------------
// Records and handles

ViewportHandle* pushHandle(lua_State* L, int32_t kind, ViewportHandleRecord* record) {
    // The handle is left on the stack for the caller.
    auto* handle = static_cast<ViewportHandle*>(lua_newuserdata(L, sizeof(ViewportHandle)));
    handle->kind = kind;
    handle->record = record;
    luaL_getmetatable(L, kKinds[kind].typeName);
    // The metatable must be registered under the kind's type name before any handle is made;
    // otherwise it is an internal fault.
    if (!lua_istable(L, -1)) FATAL_BARE();
    lua_setmetatable(L, -2);
    return handle;
}

// The record starts neither stale nor collected, with no component handle made yet.
ViewportHandleRecord* newRecord(void* data, ViewportChangeCallback onChange, void* userData) {
    auto* record = static_cast<ViewportHandleRecord*>(TRACKED_ALLOC(sizeof(ViewportHandleRecord)));
    *record = ViewportHandleRecord{
        data, false, false, {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF}, onChange, userData};
    return record;
}

// Marks the record stale and lets go of the component handles; each clears its slot when
// it is collected.
void staleRecord(lua_State* L, ViewportHandleRecord& record) {
    // checkHandle tests this flag on every access, so all handles on the record, components
    // included, turn stale together.
    record.stale = true;
    for (int& ref : record.components) {
        // Negative entries hold no registry reference to give back.
        if (ref < 0) continue;
        // While the script state shuts down, the registry is left alone.
        if (!scriptState().shuttingDown) luaL_unref(L, LUA_REGISTRYINDEX, ref);
        ref = kReleasedReference;
    }
}

// The record is freed only when the composite (or lone length) handle was collected and every
// component slot reads LUA_NOREF. Whichever of those collections comes last frees it.
void freeRecordWhenDone(ViewportHandleRecord* record) {
    if (!record->compositeGone) return;
    for (int ref : record->components) {
        if (ref != LUA_NOREF) return;
    }
    TRACKED_FREE(record);
}

// The component handle of a composite, made on first read and kept in the record.
void pushComponent(lua_State* L, const ViewportHandle& composite, int field) {
    ViewportHandleRecord* record = composite.record;
    int& ref = record->components[field];
    // A live reference returns the same userdata on every read, so a script sees one handle per
    // field. Example: field 3 of a rectangle gives kind firstComponent + 3, its y2 corner.
    if (ref >= 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    pushHandle(L, kKinds[composite.kind].firstComponent + field, record);
    // One copy goes to the registry, keeping the component alive until staleRecord releases it;
    // the other stays on the stack.
    lua_pushvalue(L, -1);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Stores the logical pixels read by a script in the absolute field; positions and
// rectangles resolve again before their next use, since their own resolution differs.
void cacheAbsolute(const ViewportHandle& handle, int32_t pixels) {
    void* data = handle.record->data;
    int32_t kind = handle.kind;
    // Width and height are differences with no length of their own to hold pixels.
    if (kind == VIEWPORT_WIDTH || kind == VIEWPORT_HEIGHT) return;
    switch (kKinds[kind].family) {
    case FAMILY_LENGTH:
        static_cast<ViewportLength*>(data)->absolute = pixels;
        break;
    case FAMILY_POSITION: {
        auto* position = static_cast<ViewportPosition*>(data);
        (kind == VIEWPORT_POSITION_X ? position->x : position->y).absolute = pixels;
        // Stamp 0 makes the next use resolve again, replacing these logical pixels with normally
        // resolved ones.
        position->stamp = 0;
        break;
    }
    case FAMILY_RECTANGLE: {
        auto* rect = static_cast<ViewportRectangle*>(data);
        rectangleCorner(*rect, kKinds[kind].slot).absolute = pixels;
        rect->stamp = 0;
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------
// Metamethods

int lengthIndex(lua_State* L, const ViewportHandle& handle) {
    int field = fieldIndex(L, 2, kLengthFields, 5);
    if (field < 0) argumentError(L, 2, "Invalid index");
    Scratch scratch;
    loadScratch(handle, scratch);
    ViewportLength length = lengthOf(handle.kind, scratch);
    // An omitted length has no units to show.
    if (lengthIsOmitted(length)) luaL_error(L, "Cannot index omitted length");
    if (field != kAbsoluteField) {
        lua_pushinteger(L, length.*kFieldSlots[field]);
    } else if (lengthIsInfinite(length)) {
        // Infinity is given as the text +INF or -INF, not as a number.
        lua_pushfstring(L, "%s%s", length.absolute == kLengthPlusInfinity ? "+" : "-", "INF");
    } else {
        // Resolved as logical pixels against the window, not the drawing area, then cached on the
        // owner's data.
        int32_t pixels = resolveViewportLength(length, false, true);
        cacheAbsolute(handle, pixels);
        lua_pushinteger(L, pixels);
    }
    return 1;
}

int viewportIndex(lua_State* L) {
    ViewportHandle* handle = checkHandle(L, 1);
    // Lengths answer unit keys. Composites answer field keys with component handles, not with
    // values.
    if (!isComposite(handle->kind)) return lengthIndex(L, *handle);
    FieldNames fields = compositeFields(handle->kind);
    int field = fieldIndex(L, 2, fields.names, fields.count);
    if (field < 0) argumentError(L, 2, "Invalid index");
    pushComponent(L, *handle, field);
    return 1;
}

int lengthNewIndex(lua_State* L, ViewportHandle& handle) {
    int field = fieldIndex(L, 2, kLengthFields, 5);
    if (field < 0) argumentError(L, 2, "Invalid index");
    // absoluteLength is derived, so it can be read but not set.
    if (field == kAbsoluteField) argumentError(L, 2, "Invalid field");
    Scratch scratch;
    loadScratch(handle, scratch);
    ViewportLength length = lengthOf(handle.kind, scratch);
    if (lengthIsOmitted(length)) luaL_error(L, "Cannot set omitted length indices");
    length.*kFieldSlots[field] = checkInt32(L, 3);
    // Changing a unit drops the cached pixels; an infinite length keeps its marker.
    if (!lengthIsInfinite(length)) length.absolute = kLengthUncached;
    // For component kinds this edits the composite's copy. A rectangle position's x moves the
    // whole rectangle; a width moves its far edge.
    setLengthOf(handle.kind, scratch, length);
    commitScratch(L, handle, scratch, 3, "Index setting error");
    return 0;
}

// The length a script assigns to a composite's field: a string, a length handle or nil.
ViewportLength assignedLength(lua_State* L, int arg, ViewportAxis axis) {
    // Default-built with axis 0, so nil means an omitted length.
    ViewportLength length;
    if (lua_isnil(L, arg)) return length;
    if (lua_type(L, arg) == LUA_TSTRING) {
        const char* text = lua_tostring(L, arg);
        // The parser accepts infinity and omission here. Whether the field takes them is checked
        // by the caller or on commit.
        guard(L, {.arg = arg, .fallback = "Failed to interpret string"},
              [&] { parseViewportLength(text, length, axis, true, true); });
        return length;
    }
    ViewportHandle* value = toViewportHandle(L, arg);
    if (!value) typeError(L, arg, "string, viewport length, or nil");
    // toViewportHandle only tells the type; checkHandle then rejects stale handles.
    value = checkHandle(L, arg);
    if (isComposite(value->kind))
        argumentError(L, arg, "Cannot set length field to composite viewport type");
    Scratch source;
    loadScratch(*value, source);
    // A length taken from another handle gets this field's axis, dropping its cached pixels.
    return withAxis(lengthOf(value->kind, source), axis);
}

int viewportNewIndex(lua_State* L) {
    ViewportHandle* handle = checkHandle(L, 1);
    if (!isComposite(handle->kind)) return lengthNewIndex(L, *handle);
    FieldNames fields = compositeFields(handle->kind);
    int field = fieldIndex(L, 2, fields.names, fields.count);
    if (field < 0) argumentError(L, 2, "Invalid index");
    // The component kind gives the field's axis and decides what setLengthOf does with the value.
    int32_t component = kKinds[handle->kind].firstComponent + field;
    ViewportLength length = assignedLength(L, 3, kKinds[component].axis);
    // Rectangle position and dimension fields need a set, finite length. Position fields and
    // rectangle corners are checked on commit, by requirePosition or against the rectangle's
    // switches.
    if (handle->kind == VIEWPORT_RECT_POSITION || handle->kind == VIEWPORT_DIMENSION) {
        if (lengthIsOmitted(length))
            argumentError(L, 3, "Viewport length omission not allowed in this context");
        if (lengthIsInfinite(length))
            argumentError(L, 3, "Infinite viewport lengths not allowed in this context");
    }
    Scratch scratch;
    loadScratch(*handle, scratch);
    setLengthOf(component, scratch, length);
    commitScratch(L, *handle, scratch, 3, "Index setting error");
    return 0;
}

int viewportToString(lua_State* L) {
    ViewportHandle* handle = checkHandle(L, 1);
    Scratch scratch;
    loadScratch(*handle, scratch);
    std::string text;
    switch (handle->kind) {
    // Pairs print as (a,b) and dimensions as (wxh). Example: 3 TILES by an all-zero height gives
    // (3 TILESx0 PIXELS).
    case VIEWPORT_POSITION:
    case VIEWPORT_RECT_POSITION:
    case VIEWPORT_DIMENSION: {
        ViewportLength a, b;
        pairOf(handle->kind, scratch, a, b);
        text.push_back('(');
        viewportLengthText(a, text);
        text += handle->kind == VIEWPORT_DIMENSION ? "x" : ",";
        viewportLengthText(b, text);
        text += ")";
        break;
    }
    case VIEWPORT_RECTANGLE: {
        // Interleaved with the four corners this gives ((x1,y1),(x2,y2)); omitted corners print
        // empty.
        const char* separators[CORNER_COUNT] = {"((", ",", "),(", ","};
        for (int i = 0; i < CORNER_COUNT; ++i) {
            text += separators[i];
            viewportLengthText(rectangleCorner(scratch.rect, i), text);
        }
        text += "))";
        break;
    }
    default:
        viewportLengthText(lengthOf(handle->kind, scratch), text);
        break;
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int viewportGc(lua_State* L) {
    // Installed only in the four viewport metatables, so argument 1 is a handle.
    auto* handle = static_cast<ViewportHandle*>(lua_touserdata(L, 1));
    // A handle whose record is already detached has nothing to release.
    if (!handle || !handle->record) return 0;
    ViewportHandleRecord* record = handle->record;
    // Detached first, so this handle no longer points at a record that may be freed below.
    handle->record = nullptr;
    // While the state closes the owners may be gone: only the record's own bookkeeping is
    // done then, so that it is still freed.
    if (!record->stale) staleRecord(L, *record);
    // The lone length and composites mark the record's main handle as gone. Components only clear
    // their own slot, which equals the field index used by pushComponent.
    if (isComposite(handle->kind) || handle->kind == VIEWPORT_LENGTH) {
        record->compositeGone = true;
    } else {
        record->components[kKinds[handle->kind].slot] = LUA_NOREF;
    }
    freeRecordWhenDone(record);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Whole-value assignment

// Applies another handle's value to a composite target's scratch copy.
void applyHandle(lua_State* L, int valueArg, int32_t targetKind, Scratch& target) {
    ViewportHandle* value = checkHandle(L, valueArg);
    bool valueIsRectangle = value->kind == VIEWPORT_RECTANGLE;
    bool targetIsRectangle = targetKind == VIEWPORT_RECTANGLE;
    // Any pair kind takes any other; for example, a dimension given to a position sets x to the
    // width and y to the height. Rectangles take only rectangles, and single lengths are refused.
    if (!isComposite(value->kind) || valueIsRectangle != targetIsRectangle)
        argumentError(L, valueArg, "Incompatible viewport types");
    Scratch source;
    loadScratch(*value, source);
    if (targetIsRectangle) {
        for (int i = 0; i < CORNER_COUNT; ++i) {
            // Corners are copied, but the target keeps its own switches and parent; the cleared
            // filled marks make the copied corners count as explicit.
            rectangleCorner(target.rect, i) = rectangleCorner(source.rect, i);
            target.rect.filled[i] = 0;
        }
        markChanged(target.rect);
        return;
    }
    ViewportLength a, b;
    pairOf(value->kind, source, a, b);
    // The axes are fixed to the target's fields and cached pixels are dropped.
    a = withAxis(a, AXIS_HORIZONTAL);
    b = withAxis(b, AXIS_VERTICAL);
    switch (targetKind) {
    case VIEWPORT_POSITION:
        target.position.x = a;
        target.position.y = b;
        markChanged(target.position);
        break;
    case VIEWPORT_RECT_POSITION:
        // A rectangle position moves the rectangle and keeps its size; a dimension sets the far
        // edges.
        placeRectangle(target.rect, a, b);
        break;
    default:
        sizeRectangle(target.rect, a, b);
        break;
    }
}

// Parses a string with the target kind's syntax into its scratch copy.
void parseInto(int32_t targetKind, Scratch& target, const char* text) {
    // Each parser applies its own overwrite checks to the current copy; for example, moveRectangle
    // wants x1 and y1 omitted.
    switch (targetKind) {
    case VIEWPORT_POSITION:
        parseViewportPosition(target.position, text);
        break;
    case VIEWPORT_RECT_POSITION:
        moveRectangle(target.rect, text);
        break;
    case VIEWPORT_DIMENSION:
        sizeRectangle(target.rect, text);
        break;
    default:
        parseViewportRectangle(target.rect, text);
        break;
    }
}

// The four types share their handlers: the kind in each handle tells them apart.
constexpr ElementType viewportType(const char* name) {
    // Only the name differs between the four types; the handlers are shared.
    return ElementType{.name = name,
                       .index = viewportIndex,
                       .newindex = viewportNewIndex,
                       .gc = viewportGc,
                       .tostring = viewportToString};
}

} // namespace

constinit const ElementType kViewportLengthType = viewportType(kLengthName);
constinit const ElementType kViewportPositionType = viewportType(kPositionName);
constinit const ElementType kViewportDimensionType = viewportType(kDimensionName);
constinit const ElementType kViewportRectangleType = viewportType(kRectangleName);

// Each call makes a new record and handle; pushViewportHandle is the path that reuses an existing
// one.
ViewportHandle* newLengthHandle(lua_State* L, ViewportLength* length,
                                ViewportChangeCallback onChange, void* userData) {
    return pushHandle(L, VIEWPORT_LENGTH, newRecord(length, onChange, userData));
}

ViewportHandle* newCompositeHandle(lua_State* L, void* data, int32_t kind,
                                   ViewportChangeCallback onChange, void* userData) {
    // The range is checked before isComposite indexes kKinds. Lengths take newLengthHandle
    // instead.
    if (kind < 0 || kind >= VIEWPORT_KIND_COUNT || !isComposite(kind)) FATAL_BARE();
    return pushHandle(L, kind, newRecord(data, onChange, userData));
}

void pushViewportHandle(lua_State* L, ViewportHandleRef& ref, int32_t kind, void* data,
                        ViewportChangeCallback onChange, void* userData) {
    // The owner keeps one handle per value: later calls push the same userdata.
    if (!ref.empty()) {
        ref.push(L);
        return;
    }
    if (kind == VIEWPORT_LENGTH) {
        newLengthHandle(L, static_cast<ViewportLength*>(data), onChange, userData);
    } else {
        newCompositeHandle(L, data, kind, onChange, userData);
    }
    // A copy goes to the registry under ref, keeping the handle alive until released; the original
    // stays on the stack.
    lua_pushvalue(L, -1);
    ref = ViewportHandleRef::adopt(luaL_ref(L, LUA_REGISTRYINDEX));
}

void dropViewportHandle(lua_State* L, int id) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, id);
    ViewportHandle* handle = toViewportHandle(L, -1);
    // The record is marked stale first, so scripts still holding this handle or its components get
    // errors instead of the owner's data. The registry then lets the handle be collected, and the
    // collections free the record.
    if (handle && handle->record && !handle->record->stale) staleRecord(L, *handle->record);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, id);
}

void releaseViewportHandle(lua_State* L, ViewportHandleRef& ref) {
    // An empty ref does nothing.
    if (!ref.empty()) dropViewportHandle(L, ref.release());
}

ViewportHandle* toViewportHandle(lua_State* L, int index) {
    // lua_getmetatable pushes only when it succeeds, so the early return leaves the stack as it
    // was.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    bool found = false;
    for (const char* name : kTypeNames) {
        luaL_getmetatable(L, name);
        // Metatables are compared by identity, and only the looked-up one is popped, so the
        // value's metatable stays at -2 for the next comparison.
        found = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
        if (found) break;
    }
    // Pops the value's metatable, so the stack is back to its height on entry.
    lua_pop(L, 1);
    return found ? static_cast<ViewportHandle*>(lua_touserdata(L, index)) : nullptr;
}

void assignComposite(lua_State* L, int targetIndex, int valueArg) {
    ViewportHandle* target = checkHandle(L, targetIndex);
    // Only composites take whole values; single lengths go through assignLength.
    if (!isComposite(target->kind)) FATAL_BARE();
    Scratch scratch;
    loadScratch(*target, scratch);
    if (lua_type(L, valueArg) == LUA_TSTRING) {
        const char* text = lua_tostring(L, valueArg);
        guard(L, {.arg = valueArg, .fallback = "Failed to interpret string"},
              [&] { parseInto(target->kind, scratch, text); });
    } else if (toViewportHandle(L, valueArg)) {
        applyHandle(L, valueArg, target->kind, scratch);
    } else {
        typeError(L, valueArg, "string or viewport type");
    }
    commitScratch(L, *target, scratch, valueArg, "Reinitialization error");
}

// Sets an owner's single length field directly, not through a handle: no scratch copy, no
// validation beyond these checks and no change callback.
void assignLength(lua_State* L, int valueArg, ViewportLength& target, ViewportAxis axis,
                  bool allowOmission) {
    ViewportLength length;
    if (lua_type(L, valueArg) == LUA_TSTRING) {
        const char* text = lua_tostring(L, valueArg);
        // The parser itself refuses infinite text here. Omission is checked below against
        // allowOmission.
        guard(L, {.arg = valueArg, .fallback = "Failed to interpret string"},
              [&] { parseViewportLength(text, length, axis, false, true); });
    } else if (ViewportHandle* value = toViewportHandle(L, valueArg)) {
        value = checkHandle(L, valueArg);
        if (isComposite(value->kind)) argumentError(L, valueArg, "Incompatible viewport types");
        Scratch source;
        loadScratch(*value, source);
        // A length from a handle gets the target's axis, dropping its cached pixels.
        length = withAxis(lengthOf(value->kind, source), axis);
    } else if (!lua_isnil(L, valueArg)) {
        typeError(L, valueArg, "string, viewport type, or nil");
    }
    if (lengthIsOmitted(length) && !allowOmission)
        argumentError(L, valueArg, "Viewport length omission not allowed in this context");
    // Infinity is never accepted here, whether parsed or taken from a handle.
    if (lengthIsInfinite(length))
        argumentError(L, valueArg, "Infinite viewport lengths not allowed in this context");
    target = length;
}

} // namespace qm
