// The engine's Lua set-up plan: which module registers what, at which step. A module whose
// script binding exists adds its registrar or element type here, in the place the order
// gives it; the set-up itself (lua_state.cpp) never changes for that.
#include "app/lua_setup_plan.h"

#include "app/stage_stack.h"
#include "audio/audio_lua.h"
#include "defs/lua_definitions.h"
#include "defs/object_element.h"
#include "defs/script_container.h"
#include "defs/search_objects.h"
#include "gfx/animation_lua.h"
#include "gfx/canvas_lua.h"
#include "gfx/viewport_lua.h"
#include "gfx/window_lua.h"
#include "menu/border_appearance.h"
#include "menu/menu_appearance.h"
#include "menu/menu_instance.h"
#include "menu/mint.h"
#include "menu/mint_appearance.h"
#include "script/storage.h"
#include "text/text_lua.h"
#include "world/actors/actor_handle.h"
#include "world/cameras/camera_instance.h"
#include "world/game_instance.h"
#include "world/map_instance.h"
#include "world/map_stage.h"
#include "world/player_lua.h"
#include "world/players/keymap.h"
#include "world/players/player.h"
#include "world/screens.h"
#include "world/search_world.h"

namespace qm {

const LuaSetupPlan& engineSetupPlan() {
    // Globals next to EType, AbsPath and ENGINE_VERSION: CreateElement.
    static constexpr LuaRegistrar globalRegistrars[] = {registerCreateElement};
    static constexpr std::span<const LuaRegistrar> scriptGlobals{globalRegistrars};
    // The window settings and the Window global, then the Audio global.
    static constexpr LuaRegistrar windowRegistrars[] = {registerWindowGlobal, registerAudioGlobal};
    static constexpr std::span<const LuaRegistrar> window{windowRegistrars};
    // The "storage" type, the Storage read cache and the Storage global.
    static constexpr LuaRegistrar storageRegistrars[] = {registerStorageGlobal};
    static constexpr std::span<const LuaRegistrar> storage{storageRegistrars};
    // LaunchMenu, LaunchGame, LaunchStage, CloseSelf, CloseUntil, CloseAll, SearchObjects,
    // SearchWorld, PlaySound, PlayMusic, StopMusic.
    static constexpr LuaRegistrar stageRegistrars[] = {registerStageFunctions, registerLaunchStage,
                                                       registerSearchObjects, registerSearchWorld,
                                                       registerAudioFunctions};
    static constexpr std::span<const LuaRegistrar> stageFunctions{stageRegistrars};
    // ("window" and "storage" are registered with their globals above.)
    // "element", the four viewport types, "keymap", "menu instance"
    // (then CreateMint), "mint", "text buffer", "menu appearance", "border appearance",
    // "border side appearance", "mint appearance", "text appearance", "cursor appearance",
    // "text region container", "text region", "animation", "canvas", "canvas tile
    // container", "canvas tile", "canvas layer container", "canvas layer", "camera
    // instance", "game instance", "world" (then CreatePlayer), "player", "ptable",
    // "screens", "material", "map instance", "stage", the Install reference, "script
    // container", "voice".
    static constexpr LuaSetupItem elementItems[] = {
        {&kObjectElementType, nullptr},
        {&kViewportLengthType, nullptr},
        {&kViewportPositionType, nullptr},
        {&kViewportDimensionType, nullptr},
        {&kViewportRectangleType, nullptr},
        {&kKeymapType, nullptr},
        {&kMenuInstanceType, nullptr},
        {nullptr, registerCreateMint},
        {&kMintType, nullptr},
        {&kTextBufferType, nullptr},
        {&kMenuAppearanceType, nullptr},
        {&kBorderAppearanceType, nullptr},
        {&kBorderSideAppearanceType, nullptr},
        {&kMintAppearanceType, nullptr},
        {&kTextAppearanceType, nullptr},
        {&kCursorAppearanceType, nullptr},
        {&kTextRegionContainerType, nullptr},
        {&kTextRegionType, nullptr},
        {&kAnimationType, nullptr},
        {&kCanvasType, nullptr},
        {&kCanvasTileContainerType, nullptr},
        {&kCanvasTileType, nullptr},
        {&kCanvasLayerContainerType, nullptr},
        {&kCanvasLayerType, nullptr},
        {&kCameraInstanceType, nullptr},
        {&kGameInstanceType, nullptr},
        {&kWorldType, nullptr},
        {nullptr, registerCreatePlayer},
        {&kPlayerType, nullptr},
        {&kPlayerTableType, nullptr},
        {&kScreensType, nullptr},
        {&kMaterialType, nullptr},
        {&kMapInstanceType, nullptr},
        {&kStageType, nullptr},
        {nullptr, registerInstallFunction},
        {&kScriptContainerType, nullptr},
        {&kVoiceType, nullptr},
    };
    static constexpr std::span<const LuaSetupItem> elementTypes{elementItems};
    static constexpr LuaSetupPlan plan{scriptGlobals, window, storage, stageFunctions,
                                       elementTypes};
    return plan;
}

} // namespace qm
