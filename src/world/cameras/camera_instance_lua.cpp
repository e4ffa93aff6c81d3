// The "camera instance" element: the camera methods scripts call.
#include <lua.hpp>

#include "core/error.h"
#include "defs/object_element.h"
#include "defs/object_types.h"
#include "gfx/window.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "world/actors/actor_handle.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_hooks.h"
#include "world/cameras/camera_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "9F3A61C0E85D2B7";

// Argument 1 must be a camera instance element; its record is the camera.
CameraInstance& checkCamera(lua_State* L) {
    return *static_cast<CameraInstance*>(checkElement(L, 1, kCameraInstanceType)->record);
}

// Moving or adjusting a camera makes it stand on its own, where its target was.
void standAlone(lua_State* L, CameraInstance& camera) {
    cameraDetach(L, camera, DETACH_LEAVE_RESET);
}

// Attach(camera, target): an actor instance, a player or a menu instance.
int cameraAttachTo(lua_State* L) {
    CameraInstance& camera = checkCamera(L);
    // A light userdata is taken as an actor instance and checked as one. Players and menus are
    // asked for through the hooks, and a missing hook counts as no match.
    if (lua_type(L, 2) == LUA_TLIGHTUSERDATA) {
        cameraAttach(L, camera, ATTACHED_ACTOR, &checkActorInstance(L, 2), 2);
        return 0;
    }
    const CameraHooks& hooks = cameraHooks();
    if (CameraTarget* player = hooks.playerTarget ? hooks.playerTarget(L, 2) : nullptr) {
        cameraAttach(L, camera, ATTACHED_PLAYER, player, 2);
        return 0;
    }
    if (CameraTarget* menu = hooks.menuTarget ? hooks.menuTarget(L, 2) : nullptr) {
        cameraAttach(L, camera, ATTACHED_MENU, menu, 2);
        return 0;
    }
    return luaL_typerror(L, 2, "player, menu instance, or actor instance");
}

int cameraDetachFrom(lua_State* L) {
    standAlone(L, checkCamera(L));
    return 0;
}

// Move(camera, map or nil, x, y). Every argument is checked before standAlone runs, so a bad
// argument leaves the camera attached. A nil map leaves the camera in no map. A named map must
// pass toLookupName and the mapExists hook; without that hook, every name fails.
int cameraMove(lua_State* L) {
    CameraInstance& camera = checkCamera(L);
    if (!lua_isnil(L, 2) && lua_type(L, 2) != LUA_TSTRING) luaL_typerror(L, 2, "string or nil");
    int32_t x = checkInt32(L, 3);
    int32_t y = checkInt32(L, 4);
    const char* name = lua_tostring(L, 2);
    auto mapExists = cameraHooks().mapExists;
    if (name && !(toLookupName(L, 2) && mapExists && mapExists(name)))
        luaL_argerror(L, 2, "map not found");
    standAlone(L, camera);
    camera.ownMap = name ? std::optional<std::string>(name) : std::nullopt;
    camera.ownX = x;
    camera.ownY = y;
    return 0;
}

// The offsets apply to the position standAlone takes over, which is the target's position when the
// camera was attached. The unsigned sum wraps: INT32_MAX plus 1 gives INT32_MIN.
int cameraAdjust(lua_State* L) {
    CameraInstance& camera = checkCamera(L);
    int32_t dx = checkInt32(L, 2);
    int32_t dy = checkInt32(L, 3);
    standAlone(L, camera);
    camera.ownX =
        static_cast<int32_t>(static_cast<uint32_t>(camera.ownX) + static_cast<uint32_t>(dx));
    camera.ownY =
        static_cast<int32_t>(static_cast<uint32_t>(camera.ownY) + static_cast<uint32_t>(dy));
    return 0;
}

// A camera that has not been drawn yet has no view to tell: one nil.
int cameraGetPos(lua_State* L) {
    CameraInstance& camera = checkCamera(L);
    if (camera.viewX == kLengthUncached) {
        lua_pushnil(L);
        return 1;
    }
    int32_t scale = graphicsState().scale;
    lua_pushinteger(L, camera.viewX / scale);
    lua_pushinteger(L, camera.viewY / scale);
    return 2;
}

// Argument 2 must be the element of a CAMERA object. The new definition restarts tracking but
// keeps the attachment.
int cameraChange(lua_State* L) {
    CameraInstance& camera = checkCamera(L);
    auto* definition =
        static_cast<const CameraDefinition*>(objectElementData(L, 2, CONCRETE_CAMERA));
    if (!definition) luaL_typerror(L, 2, elementTypeName(ABSTRACT_OBJECT, CONCRETE_CAMERA));
    cameraChangeDefinition(camera, *definition);
    return 0;
}

// The "attachment" field pushes whatever attachmentRef holds for the current target.
int attachmentField(lua_State* L, void* record) {
    auto& camera = *static_cast<CameraInstance*>(record);
    camera.attachmentRef.push(L);
    return 1;
}

constexpr const char* kCameraFields[] = {"attachment"};
constexpr FieldGetter kCameraGetters[] = {attachmentField};
constexpr luaL_Reg kCameraMethods[] = {
    {"Attach", cameraAttachTo}, {"Detach", cameraDetachFrom}, {"Move", cameraMove},
    {"Adjust", cameraAdjust},   {"Change", cameraChange},     {"GetPos", cameraGetPos},
};

} // namespace

const ElementType kCameraInstanceType = [] {
    ElementType type;
    type.name = "camera instance";
    type.index = elementIndex;
    type.fieldNames = kCameraFields;
    type.fieldGetters = kCameraGetters;
    type.methods = kCameraMethods;
    return type;
}();

// Each camera has one element, cached in its handle, so repeated pushes give scripts the same
// element.
void pushCameraInstance(lua_State* L, CameraInstance& camera) {
    pushCachedElement(L, camera.handle, kCameraInstanceType, &camera);
}

} // namespace qm
