#pragma once
// The actor instances of Tiled maps: each kept object whose class names an ACTOR object is
// created as an ACTOR INSTANCE of it, as if a group had said INSTANCE_OF, POSITION, IN_MAP
// and METADATA (its custom properties, as text). Objects whose class names no actor are
// left alone.
//
// They are created when the game launches, after every other actor instance: map by map
// in world order, then in the file's layer and object order. A failure is reported with
// the object's place in its file.
namespace qm {

struct Arc2;

void createTiledInstances(const Arc2* world);

} // namespace qm
