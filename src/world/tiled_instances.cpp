/*
 * Turns the kept objects of every loaded Tiled map into ACTOR INSTANCE objects by feeding each one
 * through the object property reader as a sequence of group lines. createTiledInstances walks the
 * world's maps in index order and their objects in stored order. It keeps only objects whose actor
 * name resolves to an ACTOR object. createInstance then sends INSTANCE_OF, POSITION, one METADATA
 * line per custom property and IN_MAP to the object's reader, and finishes with completeObject.
 * Any fatal error raised while reading is prefixed with the object's place in its file.
 */
#include "world/tiled_instances.h"

#include <cstdio>
#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "defs/object_handlers.h"
#include "defs/object_types.h"
#include "defs/property_path.h"
#include "defs/registry.h"
#include "world/map_instance.h"
#include "world/world_maps.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5E0A93D7C2F61B4";

bool namesActor(const std::string& name) {
    // The query restricts the match to the ACTOR concrete type, so a same-named object of another
    // type does not count.
    ObjectQuery query;
    query.name = name.c_str();
    query.concreteType = CONCRETE_ACTOR;
    return findObject(query) != nullptr;
}

// One property line handed to the instance's reader, as a group's line would be.
void readLine(GameObject& object, const char* key, const char* value) {
    PropertyPath path;
    path.push(0, key, value, PropertyForm::KeyValue);
    interpretObjectProperty(object, path, 0);
}

void readMetadataLine(GameObject& object, const std::string& name, const std::string& value) {
    PropertyPath path;
    // The METADATA block sits at depth 0 and the property sits below it at depth 1, as a nested
    // group line would; only depth 0 is handed to the reader.
    path.push(0, "METADATA", nullptr, PropertyForm::Block);
    path.push(1, name.c_str(), value.c_str(), PropertyForm::KeyValue);
    interpretObjectProperty(object, path, 0);
}

std::string propertyText(const TiledProperty& property) {
    if (property.kind == TiledProperty::BOOLEAN) return property.number != 0 ? "true" : "false";
    if (property.kind == TiledProperty::TEXT) return property.text;
    char text[32];
    // %.17g keeps enough digits for the number to read back unchanged: 3 gives "3", 2.5 gives
    // "2.5", and 0.1 gives "0.10000000000000001".
    std::snprintf(text, sizeof text, "%.17g", property.number);
    return text;
}

void createInstance(const TiledObject& tiled, const std::string& mapName) {
    GameObject object =
        gameObjectCreate(ABSTRACT_INSTANCE, CONCRETE_ACTOR, copyObjectName(tiled.name.c_str()));
    const std::string context = tiled.place + ": ";
    // Every line read here gets "<place>: " in front of any fatal report, for example "maps/a.tmj:
    // object 7: ".
    FATAL_IN_CONTEXT(context.c_str(), [&] {
        createObjectShell(object, nullptr);
        // INSTANCE_OF is read first, so the later lines apply to an instance of the named actor.
        readLine(object, "INSTANCE_OF", tiled.actor.c_str());
        char position[32];
        // The pixel position is written as the text of a POSITION line, e.g. x 32 and y 48 become
        // "(32,48)".
        std::snprintf(position, sizeof position, "(%d,%d)", tiled.x, tiled.y);
        readLine(object, "POSITION", position);
        for (const TiledProperty& property : tiled.properties)
            readMetadataLine(object, property.name, propertyText(property));
        readLine(object, "IN_MAP", mapName.c_str());
        // completeObject runs only after IN_MAP, so the instance is finished with its map already
        // set.
        completeObject(object);
    });
    // The map owns the placed instance; the object's shell goes.
    if (object.name) TRACKED_FREE(object.name);
}

} // namespace

void createTiledInstances(const Arc2* world) {
    const int32_t count = worldMapCount(world);
    for (int32_t i = 0; i < count; ++i) {
        const MapInstance& map = *worldMapAt(world, i);
        // Objects whose actor name matches no ACTOR object are skipped without a report.
        for (const TiledObject& object : map.definition->tiledObjects)
            if (namesActor(object.actor)) createInstance(object, map.definition->name);
    }
}

} // namespace qm
