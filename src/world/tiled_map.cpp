/*
 * Reads an orthogonal, finite Tiled JSON map into a Canvas and a TiledMap. A Reader carries the
 * shared state: map size, sorted tileset ranges, a cache of kinds by global id, and the layers as
 * flattening leaves them. readDocument runs a fixed order. Size, background and custom properties
 * come first. Tilesets come next, because kindOf needs their ranges to resolve cell ids.
 * flattenLayers follows, because it records how many tile layers lie below the first object layer,
 * and readTileLayers uses that count for z. Tile layers become canvas layers with placements, and
 * kept objects go to out.objects for later instance creation.
 */
#include "world/tiled_map.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "core/error.h"
#include "gfx/canvas.h"
#include "gfx/tileset.h"
#include "world/tiled_layer_data.h"
#include "world/tiled_tileset.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "95D2A7E03B1C4F8";

// Editor pixel sizes are divided by this to get engine tiles, so map tile sizes must be multiples
// of it.
constexpr int64_t kEngineTile = 16;
constexpr int64_t kMostMapTiles = 1024; // per axis, in engine tiles
constexpr int64_t kMostEditorTiles = int64_t{1} << 20;
constexpr int64_t kMostTilePixels = 1024;
constexpr int kMostGroupDepth = 64;
// Global ids below 2^28 leave the four flag bits of a 32-bit id free.
constexpr int64_t kMostGid = (int64_t{1} << 28) - 1;

bool endsWith(const std::string& text, const char* end) {
    const std::string tail = end;
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A tile layer as flattening leaves it.
struct FlatLayer {
    // Points into the document's JSON, so it stays valid only while the TiledDocument lives.
    const JsonValue* json;
    std::string place;
    std::string name;
    double parallaxX; // group parallax already applied
    double parallaxY;
};

// What a global id places.
struct TiledKind {
    TileKind* kind;
    const Tile* tile;
};

struct Reader {
    Reader(const std::string& path, const std::string& mapName, Canvas& canvas, TiledMap& out)
        : path(path), mapName(mapName), canvas(canvas), out(out) {}

    // The Reader holds references to the caller's path, name, canvas and map, and must not outlive
    // them.
    const std::string& path;
    const std::string& mapName;
    Canvas& canvas;
    TiledMap& out;
    int64_t columns = 0, rows = 0;                                      // editor tiles
    int64_t tileWidth = 0, tileHeight = 0;                              // editor pixels
    // Ranges are sorted by firstGid so that kindOf can binary-search them.
    std::vector<TiledTilesetRange> ranges;                              // by first gid, ascending
    // Keyed by id with the flip bits removed, so all flips of one picture share one kind.
    std::unordered_map<uint32_t, TiledKind> kinds;                      // global id -> its kind
    std::vector<FlatLayer> tileLayers;                                  // back to front
    std::vector<std::pair<const JsonValue*, std::string>> objectLayers; // with their places
    // This holds the number of tile layers flattened before the first object layer.
    int64_t tileLayersBelowObjects = -1; // -1 while no object layer was met
    int flattened = 0;                   // layers numbered so far
};

// ---------------------------------------------------------------------------------------
// The map's own values

void readSize(Reader& reader, const JsonValue& root) {
    const std::string& place = reader.path;
    const std::string orientation = jsonString(root, "orientation", place, "orthogonal");
    if (orientation != "orthogonal")
        tiledFail(place, "orientation \"" + orientation + "\" is not read: only orthogonal maps");
    if (jsonBool(root, "infinite", place, false))
        tiledFail(place, "infinite maps are not read: turn Infinite off in the map's properties");
    reader.columns = jsonInteger(root, "width", place, 1, kMostEditorTiles);
    reader.rows = jsonInteger(root, "height", place, 1, kMostEditorTiles);
    reader.tileWidth = jsonInteger(root, "tilewidth", place, 1, kMostTilePixels);
    reader.tileHeight = jsonInteger(root, "tileheight", place, 1, kMostTilePixels);
    // A map with 24-pixel tiles is refused here, before any layer is read.
    if (reader.tileWidth % kEngineTile != 0 || reader.tileHeight % kEngineTile != 0)
        tiledFail(place, "tiles of " + std::to_string(reader.tileWidth) + " x " +
                             std::to_string(reader.tileHeight) +
                             " pixels: map tiles must be multiples of 16 pixels");
    // Example: 20 columns of 32-pixel tiles give 40 engine tiles across, which must not exceed
    // 1024.
    const int64_t width = reader.columns * reader.tileWidth / kEngineTile;
    const int64_t height = reader.rows * reader.tileHeight / kEngineTile;
    if (width > kMostMapTiles || height > kMostMapTiles)
        tiledFail(place, "Map dimensions too large (>" + std::to_string(kMostMapTiles) + ")");
    reader.out.width = static_cast<int32_t>(width);
    reader.out.height = static_cast<int32_t>(height);
}

// "#RRGGBB" or "#AARRGGBB".
void readBackground(Reader& reader, const JsonValue& root) {
    if (!jsonMember(root, "backgroundcolor")) return;
    const std::string text = jsonString(root, "backgroundcolor", reader.path);
    // A length of 9 means the text has an alpha pair; a length of 7 means it has none.
    const bool alpha = text.size() == 9;
    if ((text.size() != 7 && !alpha) || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        tiledFail(reader.path, "backgroundcolor \"" + text + "\" is not #RRGGBB or #AARRGGBB");
    // Up to eight hex digits fit in the unsigned long that stoul returns. For "#80FF0000", alpha
    // is 0x80, red is 0xFF, and green and blue are 0.
    const uint32_t value = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    Color& color = reader.out.background;
    color.present = true;
    // Without an alpha pair, the color is fully opaque.
    color.a = alpha ? static_cast<uint8_t>(value >> 24) : 255;
    color.r = static_cast<uint8_t>(value >> 16);
    color.g = static_cast<uint8_t>(value >> 8);
    color.b = static_cast<uint8_t>(value);
}

TiledProperty propertyOf(const JsonValue& json, const std::string& place) {
    TiledProperty property;
    property.name = jsonString(json, "name", place);
    const JsonValue* value = jsonMember(json, "value");
    if (!value) tiledFail(place, "property \"" + property.name + "\" has no value");
    if (value->IsBool()) {
        property.kind = TiledProperty::BOOLEAN;
        property.number = value->GetBool() ? 1 : 0;
    } else if (value->IsNumber()) {
        property.kind = TiledProperty::NUMBER;
        property.number = value->GetDouble();
    } else if (value->IsString()) {
        // A string value sets only the text and keeps the property's default kind.
        property.text.assign(value->GetString(), value->GetStringLength());
    } else {
        tiledFail(place, "property \"" + property.name + "\" is not a plain value");
    }
    return property;
}

// The custom properties gravity, cameraBounds and movementBounds.
void readMapProperties(Reader& reader, const JsonValue& root) {
    const std::string& place = reader.path;
    // Unknown property names are ignored, and a repeated name overwrites the earlier value.
    for (const JsonValue& json : jsonArray(root, "properties", place).GetArray()) {
        const std::string name = jsonString(json, "name", place);
        if (name == "gravity") {
            const std::string at = place + ": property gravity";
            // Gravity must be a whole number within the int32 range, so 9.5 fails as not an
            // integer.
            reader.out.gravity =
                static_cast<int32_t>(jsonInteger(json, "value", at, INT32_MIN, INT32_MAX));
            reader.out.hasGravity = true;
        } else if (name == "cameraBounds") {
            reader.out.cameraBounds = jsonString(json, "value", place + ": property cameraBounds");
        } else if (name == "movementBounds") {
            reader.out.movementBounds =
                jsonString(json, "value", place + ": property movementBounds");
        }
    }
}

// ---------------------------------------------------------------------------------------
// Tilesets

// A name no other tileset of the canvas has.
std::string uniqueTilesetName(const Reader& reader, std::string name, std::size_t index) {
    // An unnamed tileset takes the name TILESET; if the canvas already has that name, the entry
    // index is appended, e.g. "TILESET_2".
    if (name.empty()) name = "TILESET";
    for (const std::unique_ptr<Tileset>& other : *reader.canvas.tilesets)
        if (other->name == name) return name + "_" + std::to_string(index);
    return name;
}

void readTilesetEntry(Reader& reader, const JsonValue& entry, std::size_t index) {
    const std::string entryPlace = reader.path + ": tileset " + std::to_string(index);
    TiledTilesetRange range;
    range.firstGid = jsonInteger(entry, "firstgid", entryPlace, 1, kMostGid);
    TiledDocument external;
    const JsonValue* json = &entry;
    std::string file = reader.path;
    if (jsonMember(entry, "source")) {
        const std::string source = jsonString(entry, "source", entryPlace);
        // Only JSON tilesets can be read, so an external XML tileset is refused before any file is
        // opened.
        if (endsWith(source, ".tsx"))
            tiledFail(entryPlace, "\"" + source +
                                      "\" is an XML tileset: export it as JSON (.tsj) from the "
                                      "editor");
        // External tileset paths are relative to the map's folder. The file is also added to
        // out.files alongside the map.
        file = siblingPath(reader.path, source);
        tiledDocumentLoad(external, file);
        reader.out.files.push_back(file);
        json = &external.root;
    }
    const std::string name = uniqueTilesetName(reader, jsonString(*json, "name", file, ""), index);
    const std::string place = file + ": tileset \"" + name + "\"";
    // tiledTilesetRead fills range.count. The range keeps a raw pointer to the tileset, which
    // stays valid because the unique_ptr keeps the tileset's address fixed when the vector grows.
    reader.canvas.tilesets->push_back(tiledTilesetRead(*json, file, place, name, range.count));
    range.tileset = reader.canvas.tilesets->back().get();
    reader.ranges.push_back(range);
}

void readTilesets(Reader& reader, const JsonValue& root) {
    const JsonValue& entries = jsonArray(root, "tilesets", reader.path);
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
        readTilesetEntry(reader, entries[i], i);
    // Tilesets are added in file order, but kindOf relies on the ranges being ascending by
    // firstGid.
    std::sort(reader.ranges.begin(), reader.ranges.end(),
              [](const TiledTilesetRange& a, const TiledTilesetRange& b) {
                  return a.firstGid < b.firstGid;
              });
}

// The place of a cell in reports.
std::string cellPlace(const std::string& layerPlace, int64_t column, int64_t row) {
    return layerPlace + ": cell (" + std::to_string(column) + "," + std::to_string(row) + ")";
}

// The kind and tile of a global id (flip bits removed), made at the id's first use; a
// report is located at the cell.
const TiledKind& kindOf(Reader& reader, uint32_t id, const std::string& layerPlace, int64_t column,
                        int64_t row) {
    auto cached = reader.kinds.find(id);
    if (cached != reader.kinds.end()) return cached->second;
    // upper_bound finds the first range starting after id, so the one before it is the only
    // candidate. With ranges at 1 (10 tiles) and 11, id 15 resolves to local id 4 of the second
    // range.
    auto range =
        std::upper_bound(reader.ranges.begin(), reader.ranges.end(), int64_t{id},
                         [](int64_t gid, const TiledTilesetRange& r) { return gid < r.firstGid; });
    // An id below the first firstGid, or past the end of its candidate range, is reported at the
    // cell.
    if (range == reader.ranges.begin() || id - (range - 1)->firstGid >= (range - 1)->count)
        tiledFail(cellPlace(layerPlace, column, row),
                  "tile id " + std::to_string(id) + " is beyond every tileset");
    --range;
    const std::string local = std::to_string(id - range->firstGid);
    const Tile* tile = tilesetFind(*range->tileset, local.c_str());
    if (!tile || tile->kind == TILE_UNSET)
        tiledFail(cellPlace(layerPlace, column, row), "tile id " + std::to_string(id) +
                                                          " names no picture of tileset \"" +
                                                          range->tileset->name + "\"");
    // The kind is named "<tileset name> <local id>", so the same picture used in several layers
    // shares one kind.
    TileKind* kind = findOrAddKind(reader.canvas, (range->tileset->name + " " + local).c_str());
    // References into an unordered_map survive rehashing, so the returned reference stays valid as
    // more ids are added.
    return reader.kinds.emplace(id, TiledKind{kind, tile}).first->second;
}

// ---------------------------------------------------------------------------------------
// Layers

void flattenLayers(Reader& reader, const JsonValue& owner, const std::string& ownerPlace,
                   double parallaxX, double parallaxY, int depth) {
    // The group depth limit stops deeply nested groups from recursing without bound.
    if (depth > kMostGroupDepth)
        tiledFail(ownerPlace, "groups nested deeper than " + std::to_string(kMostGroupDepth));
    for (const JsonValue& layer : jsonArray(owner, "layers", ownerPlace).GetArray()) {
        // The index counts every layer in depth-first file order, including hidden layers and
        // groups, so report numbers follow the file.
        const int index = reader.flattened++;
        const std::string name = jsonString(layer, "name", reader.path, "");
        const std::string place =
            reader.path + ": layer \"" + name + "\" (" + std::to_string(index) + ")";
        // A hidden group skips its whole subtree.
        if (!jsonBool(layer, "visible", place, true)) continue;
        // Parallax multiplies down through groups: a group at 0.5 holding a layer at 0.5 scrolls
        // at 0.25.
        const double px = parallaxX * jsonNumber(layer, "parallaxx", place, 1.0);
        const double py = parallaxY * jsonNumber(layer, "parallaxy", place, 1.0);
        const std::string type = jsonString(layer, "type", place);
        if (type == "group") {
            flattenLayers(reader, layer, place, px, py, depth + 1);
        } else if (type == "tilelayer") {
            reader.tileLayers.push_back(FlatLayer{&layer, place, name, px, py});
        } else if (type == "objectgroup") {
            // Only the first object layer sets this count; tile layers after it still go into
            // tileLayers. Other layer types are skipped.
            if (reader.tileLayersBelowObjects < 0)
                reader.tileLayersBelowObjects = static_cast<int64_t>(reader.tileLayers.size());
            reader.objectLayers.emplace_back(&layer, place);
        }
    }
}

std::string uniqueLayerName(const Reader& reader, const std::string& name, std::size_t index) {
    const std::string wanted = name.empty() ? "LAYER" : name;
    // Unlike tilesets, layer names get the suffix only when the wanted name is already in use.
    if (!findLayerByName(reader.canvas, wanted.c_str())) return wanted;
    return wanted + "_" + std::to_string(index);
}

// The engine row of a tile of rows engine tiles whose bottom is the bottom of editor row r.
int32_t topRow(const Reader& reader, int64_t row, int32_t tileRows) {
    // Example: with 32-pixel editor rows, editor row 2 ends at engine row 6, so a 2-row tile
    // starts at engine row 4.
    return static_cast<int32_t>((row + 1) * reader.tileHeight / kEngineTile - tileRows);
}

void placeCells(Reader& reader, const FlatLayer& layer, int32_t z) {
    const std::vector<uint32_t> cells =
        tiledLayerCells(*layer.json, reader.columns * reader.rows, layer.place);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const uint32_t gid = cells[i];
        // The hexagonal bit is cleared along with the flip bits, so it never reaches the id
        // lookup.
        const uint32_t id = gid & ~(kTiledFlipBits | kTiledRotatedHexagonal);
        // A cell id of 0 marks an empty cell.
        if (id == 0) continue;
        // Cells run row by row: with 20 columns, index 45 is column 5, row 2.
        const int64_t column = static_cast<int64_t>(i) % reader.columns;
        const int64_t row = static_cast<int64_t>(i) / reader.columns;
        const TiledKind& kind = kindOf(reader, id, layer.place, column, row);
        appendPlacement(
            reader.canvas, kind.kind, static_cast<int32_t>(column * reader.tileWidth / kEngineTile),
            topRow(reader, row, kind.tile->height), nullptr, nullptr, z, tiledTransform(gid));
    }
}

void readTileLayers(Reader& reader) {
    const int64_t count = static_cast<int64_t>(reader.tileLayers.size());
    // With no object layer, every tile layer counts as below objects.
    const int64_t below = reader.tileLayersBelowObjects < 0 ? count : reader.tileLayersBelowObjects;
    for (int64_t i = 0; i < count; ++i) {
        const FlatLayer& layer = reader.tileLayers[static_cast<std::size_t>(i)];
        if (layer.parallaxX != layer.parallaxY)
            tiledFail(layer.place, "parallaxy differs from parallaxx: the engine scrolls a layer "
                                   "alike on both axes");
        // Parallax becomes a percentage: 0.5 gives a speed of 50. The range check below also
        // refuses NaN.
        const double speed = std::round(layer.parallaxX * 100.0);
        if (!(std::fabs(speed) <= INT32_MAX)) tiledFail(layer.place, "parallax out of range");
        // Example: three tile layers with an object layer after the first two get z values of 1, 0
        // and -1.
        const int32_t z = static_cast<int32_t>(below - 1 - i);
        CanvasLayer* canvasLayer =
            addReadLayer(reader.canvas,
                         uniqueLayerName(reader, layer.name, static_cast<std::size_t>(i)).c_str());
        canvasLayer->z = z;
        canvasLayer->parallaxSpeed = static_cast<int32_t>(speed);
        placeCells(reader, layer, z);
    }
}

// ---------------------------------------------------------------------------------------
// Objects

int32_t pixels(double value, const std::string& place, const char* what) {
    // The negated comparison also refuses NaN. Values are rounded to the nearest pixel.
    if (!(std::fabs(value) < 1e9)) tiledFail(place, std::string(what) + " out of range");
    return static_cast<int32_t>(std::lround(value));
}

void readObject(Reader& reader, const JsonValue& json, const std::string& layerPlace) {
    // The object id names the object in reports and in the default instance name.
    const int64_t id = jsonInteger(json, "id", layerPlace, 0, INT32_MAX);
    const std::string place = reader.path + ": object " + std::to_string(id);
    std::string actor = jsonString(json, "class", place, "");
    if (actor.empty()) actor = jsonString(json, "type", place, "");
    // Objects with neither a class nor a type are not kept.
    if (actor.empty()) return;
    TiledObject object;
    object.actor = actor;
    object.place = place;
    object.name = jsonString(json, "name", place, "");
    // A map named FOREST with unnamed object 7 gives the instance name TILED_FOREST_7.
    if (object.name.empty()) object.name = "TILED_" + reader.mapName + "_" + std::to_string(id);
    double y = jsonNumber(json, "y", place, 0.0);
    // A tile object's y is its bottom edge.
    if (jsonMember(json, "gid")) y -= jsonNumber(json, "height", place, 0.0);
    object.x = pixels(jsonNumber(json, "x", place, 0.0), place, "x");
    object.y = pixels(y, place, "y");
    for (const JsonValue& property : jsonArray(json, "properties", place).GetArray())
        object.properties.push_back(propertyOf(property, place));
    reader.out.objects.push_back(std::move(object));
}

void readObjectLayers(Reader& reader) {
    for (const auto& [layer, place] : reader.objectLayers)
        for (const JsonValue& object : jsonArray(*layer, "objects", place).GetArray())
            readObject(reader, object, place);
}

void readDocument(const TiledDocument& document, const std::string& mapName, Canvas& canvas,
                  TiledMap& out) {
    const std::string& path = document.name;
    out.files.push_back(path);
    // The canvas's tileset list is created on first use and shared from then on.
    if (!canvas.tilesets) canvas.tilesets = std::make_shared<CanvasTilesets>();
    Reader reader{path, mapName, canvas, out};
    readSize(reader, document.root);
    readBackground(reader, document.root);
    readMapProperties(reader, document.root);
    readTilesets(reader, document.root);
    flattenLayers(reader, document.root, path, 1.0, 1.0, 0);
    readTileLayers(reader);
    readObjectLayers(reader);
}

} // namespace

void tiledMapRead(const std::string& path, const std::string& mapName, Canvas& canvas,
                  TiledMap& out) {
    // An XML map is refused by its extension before any file is read.
    if (endsWith(path, ".tmx"))
        tiledFail(path, "XML maps are not read: export the map as JSON (.tmj) from the editor");
    TiledDocument document;
    tiledDocumentLoad(document, path);
    readDocument(document, mapName, canvas, out);
}

void tiledMapReadText(const std::string& path, const std::string& text, const std::string& mapName,
                      Canvas& canvas, TiledMap& out) {
    TiledDocument document;
    // The text comes in already read, but external tilesets are still loaded from files beside the
    // path.
    tiledDocumentParse(document, path, text);
    readDocument(document, mapName, canvas, out);
}

} // namespace qm
