/*
 * Runs one update of an actor instance, actions first and then motion against the map's bodies,
 * and draws the sprite frame shown by its newest action.
 */
#include "world/actors/actors.h"

#include "core/error.h"
#include "defs/object_types.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "world/actors/action_stack.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/motion.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3E0082E47595306";

} // namespace

void actorUpdate(ActorInstance& instance, const BodyWorld* world) {
    actionsUpdate(instance);
    motionUpdate(instance, world);
}

void actorDraw(ActorInstance& instance) {
    if (instance.typeTag != CONCRETE_ACTOR) FATAL_BARE();
    if (instance.actions.count == 0) FATAL("No active actions");
    if (!graphicsState().screen.drawable) return;
    // The newest action's frame is a sprite number, which is also that sprite's frame in the
    // store; a position of 180 in 1/60 pixel draws at pixel 3.
    TextureRef sprite{instance.parent->spriteStore.get(), instance.actions.slots[0].frame, 0};
    drawTextureFrame(sprite, nullptr, instance.position.x / kSubpixelsPerPixel,
                     instance.position.y / kSubpixelsPerPixel, 1.0);
}

} // namespace qm
