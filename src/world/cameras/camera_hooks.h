#pragma once
// What the cameras learn at start-up from the rooms above them: which script values are
// players or menu instances a camera can follow (their CameraTarget), and which maps the
// running game has. A null hook answers "none".
struct lua_State;

namespace qm {

struct CameraTarget;

struct CameraHooks {
    // The camera target of the live "player" element at index, or null for any other value.
    CameraTarget* (*playerTarget)(lua_State* L, int index) = nullptr;
    // The same for a live "menu instance" element.
    CameraTarget* (*menuTarget)(lua_State* L, int index) = nullptr;
    // True when the running game's world has a map of that name.
    bool (*mapExists)(const char* name) = nullptr;
};

// The cameras' part of the engine record.
CameraHooks& cameraHooks();

} // namespace qm
