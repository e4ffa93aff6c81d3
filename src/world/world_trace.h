#pragma once
// The trace of a running game: what each frame shows, written as text for programs that
// redraw the same pictures without the engine (the frame benchmark's baseline).
//
// After a frame is drawn, traceWorldFrame writes the frame's number, the picture's size in
// window pixels and the scale, and, for every screen of the running game that looks at a
// map, its viewport (window pixels), its camera's view offset (window pixels) and whether
// that camera snaps to the scale grid. A map is described once, the first time a screen
// shows it: its background, its layers and every tile placement (texture, column, row, z,
// transform). The actors of every map shown are written each frame in drawing order with
// the texture they show and their pixel position. Textures are numbered in order of first
// appearance; a texture line gives the number, the frame's size in game pixels and the
// image file it was loaded from.
//
//   frame F
//   window WIDTH HEIGHT SCALE
//   texture ID WIDTH HEIGHT PATH
//   map NAME BACKGROUND_PRESENT R G B A
//   layer MAP NAME Z PARALLAX
//   tile MAP TEXTURE COLUMN ROW Z TRANSFORM
//   screen ID LEFT TOP RIGHT BOTTOM CAMERA_X CAMERA_Y SNAP MAP
//   actor MAP TEXTURE X Y
//
// Tiles are written as they are when the map is first shown: animated tiles are marked
// with the texture -1 and are not followed.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace qm {

namespace platform {
class OutputFile;
}

struct WorldTrace {
    platform::OutputFile* file = nullptr;                        // owned by the caller
    std::map<std::pair<const void*, int32_t>, int32_t> textures; // (texture set, frame) -> id
    std::set<std::string> maps;                                  // maps already described
};

// Writes the frame when a game runs; nothing otherwise.
void traceWorldFrame(WorldTrace& trace, uint32_t frame);

} // namespace qm
