/*
 * Writes the text trace of the running game, one block per frame. traceWorldFrame walks the game's
 * screens in order, finds the map each screen's camera looks at, and passes it to describeMap and
 * traceActors. describeMap writes a map's background, layers and tiles only the first time its
 * name is met, remembered in trace.maps across frames. Tile and actor lines both take their
 * texture number from textureId, which numbers each (texture set, frame) pair in order of first
 * use and writes its texture line before the first line that uses it.
 */
#include "world/world_trace.h"

#include <string>

#include "gfx/canvas.h"
#include "gfx/screen.h"
#include "gfx/tileset.h"
#include "gfx/viewport.h"
#include "gfx/window.h"
#include "platform/output_file.h"
#include "script/paths.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/motion.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_definition.h"
#include "world/cameras/camera_instance.h"
#include "world/game_instance.h"
#include "world/map_instance.h"
#include "world/world.h"
#include "world/world_state.h"

namespace qm {
namespace {

// The texture's number, with its texture line written the first time it is met.
int32_t textureId(WorldTrace& trace, const TextureSet* set, int32_t frame,
                  const std::string& path) {
    // The size is read before the insertion, so ids run 0, 1, 2 in order of first use: the third
    // distinct pair gets 2. An existing entry keeps its id.
    auto [it, added] =
        trace.textures.try_emplace({set, frame}, static_cast<int32_t>(trace.textures.size()));
    // Only a new pair writes its line, so each texture line appears once and ahead of every tile
    // or actor line that names its id.
    if (added) {
        // The frame must lie within the set's frames; it is used as an index without a check here.
        const TextureFrame& f = set->frames[static_cast<std::size_t>(frame)];
        trace.file->print("texture %d %d %d %s\n", it->second, f.width, f.height,
                          resolvePath(path.c_str()).c_str());
    }
    return it->second;
}

// A placement whose kind has no tile, or whose animation is not static, gets -1 and registers no
// texture.
int32_t tileTexture(WorldTrace& trace, const TilePlacement& placement) {
    const Tile* tile = placement.kind->tile;
    if (!tile || placement.kind->animationKind != TILE_ANIMATION_STATIC) return -1;
    return textureId(trace, tile->tileset->textures.get(), tile->frame, tile->texturePath);
}

void describeMap(WorldTrace& trace, MapInstance& map) {
    const std::string& name = map.data.name;
    // Maps are keyed by name, so a second map instance with an already described name is not
    // written again.
    if (!trace.maps.insert(name).second) return;
    const Color& bg = map.data.background;
    trace.file->print("map %s %d %d %d %d %d\n", name.c_str(), bg.present ? 1 : 0, bg.r, bg.g, bg.b,
                      bg.a);
    const Canvas& canvas = *map.data.canvas;
    for (const CanvasLayer* layer : canvas.layers.list)
        trace.file->print("layer %s %s %d %d\n", name.c_str(), layer->name.c_str(), layer->z,
                          layer->parallaxSpeed);
    // Tiles follow the canvas's placement order, after all of the map's layer lines.
    for (const TilePlacement* placement : canvas.tiles.placements) {
        int32_t texture = tileTexture(trace, *placement);
        trace.file->print("tile %s %d %d %d %d %u\n", name.c_str(), texture, placement->column,
                          placement->row, placement->z, placement->transform);
    }
}

void traceActors(WorldTrace& trace, MapInstance& map) {
    for (ActorInstance* actor : map.instances) {
        // An actor with no action slots has no frame to show and writes no line.
        if (actor->actions.count == 0) continue;
        // Only the first slot's frame picks the sprite and the texture.
        int32_t frame = actor->actions.slots[0].frame;
        const Sprite& sprite = actor->parent->sprites.at(static_cast<std::size_t>(frame));
        int32_t texture = textureId(trace, actor->parent->spriteStore.get(), frame, sprite.path);
        // Integer division truncates toward zero, so a negative subpixel position rounds toward
        // zero rather than down.
        trace.file->print("actor %s %d %d %d\n", map.data.name.c_str(), texture,
                          actor->position.x / kSubpixelsPerPixel,
                          actor->position.y / kSubpixelsPerPixel);
    }
}

} // namespace

void traceWorldFrame(WorldTrace& trace, uint32_t frame) {
    GameInstance* game = worldState().game;
    // With no game or no file nothing is written, not even the frame line.
    if (!game || !trace.file) return;
    const GraphicsState& g = graphicsState();
    trace.file->print("frame %u\nwindow %d %d %d\n", frame, g.screen.pictureWidth,
                      g.screen.pictureHeight, g.scale);
    // Per frame only: a map seen by several screens writes its actors once, after its first screen
    // line.
    std::set<MapInstance*> shown;
    for (int32_t i = 0; i < game->screens.count; ++i) {
        const ScreenSlot& slot = game->screens.slots[i];
        const char* name = slot.camera ? cameraMap(*slot.camera) : nullptr;
        MapInstance* map = name ? worldFindMap(name) : nullptr;
        // A screen with no camera, a camera with no map name, an unknown map or a map whose grid
        // is not built writes no screen line.
        if (!map || !map->grid.built) continue;
        describeMap(trace, *map);
        const ViewportRectangle& rect = *slot.viewport;
        const CameraInstance& camera = *slot.camera;
        trace.file->print("screen %d %d %d %d %d %d %d %d %s\n", slot.id, rect.x1.absolute,
                          rect.y1.absolute, rect.x2.absolute, rect.y2.absolute, camera.viewX,
                          camera.viewY, camera.definition->resolution == CAMERA_PIXELS ? 1 : 0,
                          name);
        // A map shown by two screens still gets both screen lines, but its actors only once.
        if (shown.insert(map).second) traceActors(trace, *map);
    }
}

} // namespace qm
