#pragma once
// The single record of the running engine. Every subsystem keeps its process-wide state
// in a sub-record here; there is no other global state. Sub-records are declared by the
// module that owns them and are valid from start-up to shutdown.
//
// Only this folder sees the whole record. A module reaches its own part through the
// accessor declared beside its sub-record (errorState(), graphicsState(), ...); the
// accessors are defined in engine_state.cpp, the one place that knows every part.
#include "app/app_state.h"
#include "audio/audio.h"
#include "core/container_state.h"
#include "core/error.h"
#include "core/text_buffer.h"
#include "defs/definition_state.h"
#include "gfx/viewport.h"
#include "gfx/window.h"
#include "script/script_state.h"
#include "world/actors/actor_state.h"
#include "world/cameras/camera_hooks.h"
#include "world/game_loading.h"
#include "world/world_state.h"

namespace qm {

struct EngineState {
    ActorState actors;         // live actor records, placement into the world
    CameraHooks cameras;       // players, menus and maps as cameras see them
    AppState app;              // frame loop, input snapshot, stage requests
    AudioState audio;          // the mixer's voices, music and volumes, the audio log
    ContainerState containers; // drawing-side slot pools, registered NVar handlers
    DefinitionState defs;      // object registry, Lua definition accumulator
    ErrorState errors;         // last raise, message buffers, recovery frames, exit hook
    GraphicsState gfx;         // window, renderer, screen geometry, drawing frames
    GameLoading loading;       // file and gather lists of the game being loaded
    ScratchBuffers scratch;    // ScratchText and ScratchFormat, start-up to shutdown
    ScriptState script;        // the Lua state, its stored references, path folders
    ViewportPools viewports;   // pools of viewport positions and rectangles, graphics lifetime
    WorldState world;          // the running game, screen ids, hooks
};

EngineState& engine();

} // namespace qm
