/*
 * Fills the definition layer's handler registry with one handler table per (abstract, concrete)
 * kind pair. Ten concrete kinds are registered as plain objects and four as instances, each table
 * coming from its own module.
 */
#include "app/object_kinds.h"

#include "audio/music_definition.h"
#include "audio/sound_definition.h"
#include "defs/object_handlers.h"
#include "gfx/tileset.h"
#include "menu/menu_definition.h"
#include "text/font_definition.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_definition.h"
#include "world/game_definition.h"
#include "world/instance_groups.h"
#include "world/map_definition.h"
#include "world/players/keymap.h"

namespace qm {

void registerObjectKinds() {
    // The object kinds: GAME, TILESET, CAMERA, ACTOR, FONT, MENU, MAP, KEYMAP, SOUND and MUSIC,
    // each paired with ABSTRACT_OBJECT and its handler table.
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_GAME, &kGameObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_TILESET, &kTilesetObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_CAMERA, &kCameraObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_ACTOR, &kActorObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_FONT, &kFontObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_MENU, &kMenuObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_MAP, &kMapObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_KEYMAP, &kKeymapObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_SOUND, &kSoundObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_MUSIC, &kMusicObjectHandlers);
    // Only GAME, CAMERA, ACTOR and MENU have instance handlers; the other concrete kinds are never
    // registered with ABSTRACT_INSTANCE here.
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_GAME, &kGameInstanceGroupHandlers);
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_CAMERA, &kCameraInstanceGroupHandlers);
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_ACTOR, &kActorInstanceHandlers);
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_MENU, &kMenuInstanceGroupHandlers);
}

} // namespace qm
