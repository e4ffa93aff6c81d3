/*
 * Registers the actor update and draw hooks with the world state. Each update reads the controls,
 * then runs the action state machine, then motion, so actions see this update's buttons and motion
 * sees the actions chosen from them. Drawing shows the newest running action's frame at the
 * position converted from subpixels.
 */
#include "world/actors.h"

#include "core/error.h"
#include "defs/object_types.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "world/action_stack.h"
#include "world/actor_definition.h"
#include "world/actor_instance_definition.h"
#include "world/controls.h"
#include "world/motion.h"
#include "world/world_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3E0082E47595306";

} // namespace

void actorUpdate(MapInstance&, ActorInstance& instance) {
    controlsReadButtons(instance);
    actionsUpdate(instance);
    motionUpdate(instance);
}

void actorDraw(MapInstance&, ActorInstance& instance) {
    if (instance.typeTag != CONCRETE_ACTOR) FATAL_BARE();
    if (instance.actions.count == 0) FATAL("No active actions");
    if (!graphicsState().screen.drawable) return;
    // Slot 0 holds the newest action, so its frame is the one drawn.
    TextureRef sprite{instance.parent->spriteStore.get(), instance.actions.slots[0].frame, 0};
    drawTextureFrame(sprite, nullptr, instance.position.x / kSubpixelsPerPixel,
                     instance.position.y / kSubpixelsPerPixel, 1.0);
}

void registerActorHooks() {
    worldState().actors = ActorHooks{actorUpdate, actorDraw};
}

} // namespace qm
