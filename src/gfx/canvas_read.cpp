// The CANVAS block of maps and menus: TILES with placement tuples, LAYERS with Z and
// PARALLAX_SPEED.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/property_site.h"
#include "defs/scalars.h"
#include "defs/scan_format.h"
#include "defs/transform.h"
#include "gfx/canvas.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "14E2AFBE2204B51";

// A transformation field: none when blank.
uint32_t tupleTransform(const char* text) {
    // A null text, meaning the field was absent, gives transform 0; a text that does not parse
    // fails as a transformation.
    uint32_t transform = 0;
    if (text && !parseTransformation(text, transform)) failInterpretAs(text, "transformation");
    return transform;
}

// "(column,row,z)" or "(column,row,z,transformation)".
void readMapTuple(Canvas& canvas, TileKind* kind, const char* group, bool threeFields) {
    int32_t column = 0, row = 0, z = 0;
    const char* transform = nullptr;
    if (threeFields) {
        scanFormat(group, "(i,i,i)", &column, &row, &z);
    } else {
        scanFormat(group, "(i,i,i,s)", &column, &row, &z, &transform);
    }
    // Map tuples give no viewport lengths; the placement stands at column and row.
    appendPlacement(canvas, kind, column, row, nullptr, nullptr, z, tupleTransform(transform));
}

// "(x length,y length,z)" or "(x length,y length,z,transformation)".
void readMenuTuple(Canvas& canvas, TileKind* kind, const char* group, bool threeFields) {
    const char* xText = nullptr;
    const char* yText = nullptr;
    const char* transformText = nullptr;
    int32_t z = 0;
    bool fits = threeFields ? tryScanFormat(group, "(s,s,i)", &xText, &yText, &z)
                            : tryScanFormat(group, "(s,s,i,s)", &xText, &yText, &z, &transformText);
    if (!fits || !xText || !yText) failInterpret(group);
    // The fields live in the scanner's scratch text, which the length parser may reuse.
    const std::string xCopy = xText, yCopy = yText;
    // The transform is parsed before the length parser runs, since transformText lives in the same
    // scratch text.
    const uint32_t transform = tupleTransform(transformText);
    ViewportLength x, y;
    parseViewportLength(xCopy.c_str(), x, AXIS_HORIZONTAL, false, false);
    parseViewportLength(yCopy.c_str(), y, AXIS_VERTICAL, false, false);
    // Menu placements pass column and row 0 and stand at the parsed lengths.
    appendPlacement(canvas, kind, 0, 0, &x, &y, z, transform);
}

// Every "(" ... ")" group of the value is one placement; text between groups is ignored.
void readTiles(Canvas& canvas, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    // The key at depth is TILES; the tile name sits one deeper and its value holds the tuples.
    TileKind* kind = findOrAddKind(canvas, propertyKey(path, depth + 1));
    // The first site where a tile name is read is kept, and prepareKind reports a bad name there.
    if (kind->site.empty()) kind->site = currentPropertySite().context;
    const std::string value = propertyValue(path, depth + 1);
    std::size_t open = value.find('(');
    while (open != std::string::npos) {
        std::size_t close = value.find(')', open);
        // An unclosed group runs to the end of the value: "(1,2,3)(4,5" yields "(1,2,3)" and
        // "(4,5".
        std::size_t end = close == std::string::npos ? value.size() : close + 1;
        const std::string group = value.substr(open, end - open);
        // Exactly two commas select the three-field form; any other count uses the four-field
        // form, so "(1,2)" is scanned as four fields and fails there.
        const bool threeFields = std::count(group.begin(), group.end(), ',') == 2;
        if (canvas.kind == CANVAS_MAP) {
            readMapTuple(canvas, kind, group.c_str(), threeFields);
        } else {
            readMenuTuple(canvas, kind, group.c_str(), threeFields);
        }
        // The search resumes after the group, skipping any text between groups.
        open = value.find('(', end);
    }
}

void readLayerZ(Canvas& canvas, CanvasLayer& layer, const char* text) {
    int32_t z = kUnsetInteger;
    interpretInteger(text, z);
    // Reading a layer's z a second time warns, then overwrites.
    if (layer.z != kUnsetInteger) warnOverwrite();
    const CanvasLayer* other = findLayerByZ(canvas, z);
    // Another layer with the same z is an error; the layer matching its own z is allowed.
    if (other && other != &layer)
        RAISE(ERROR_RECOVERABLE, "A layer with z value %d already exists in canvas", z);
    layer.z = z;
}

void readLayers(Canvas& canvas, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    const char* name = propertyKey(path, depth + 1);
    CanvasLayer* layer = findLayerByName(canvas, name);
    // A layer is made on its name's first mention; later entries update it.
    if (!layer) layer = addReadLayer(canvas, name);
    readLayerEntry(canvas, *layer, path, depth + 2);
}

constexpr KeyReader<Canvas> kCanvasKeys[] = {
    {"TILES", readTiles},
    {"LAYERS", readLayers},
};

} // namespace

void readLayerEntry(Canvas& canvas, CanvasLayer& layer, PropertyPath& path, uint32_t depth) {
    static constexpr const char* kLayerKeys[] = {"Z", "PARALLAX_SPEED"};
    const int key = propertyKeyIndex(path, depth, kLayerKeys);
    const char* value = propertyValue(path, depth);
    // Index 0 is Z; any other index is read as PARALLAX_SPEED.
    if (key == 0) {
        readLayerZ(canvas, layer, value);
    } else {
        interpretInteger(value, layer.parallaxSpeed);
    }
}

void canvasRead(Canvas& canvas, PropertyPath& path, uint32_t depth) {
    // Sends TILES and LAYERS entries to their readers.
    readKeyTable<Canvas>(kCanvasKeys, canvas, path, depth);
}

} // namespace qm
