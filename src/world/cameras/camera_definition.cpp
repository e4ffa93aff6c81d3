/*
 * Reads the keys of a CAMERA object into a CameraDefinition and parses the text of its point
 * trackers. The key table sends each key to its reader, and kCameraObjectHandlers ties makeCamera,
 * those readers and completeCamera into one handler entry. Once every key has been read,
 * completeCamera fills in the default resolution, finishes both easers and requires at least one
 * tracker. A camera's type is set by the first tracker key it reads, and a camera may not mix
 * point trackers and region trackers.
 */
#include "world/cameras/camera_definition.h"

#include <cstring>

#include "core/error.h"
#include "core/scan.h"
#include "defs/key_table.h"
#include "defs/metadata.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "1BECB0BC4061104";

// A camera draws in screen pixels or scaled pixels; every other unit is inappropriate.
bool resolutionUnit(ViewportUnit unit) {
    return unit == UNIT_SCREEN_PIXELS || unit == UNIT_PIXELS;
}

// An unsuitable unit word is fatal rather than recoverable. A second RESOLUTION line only warns,
// and its value replaces the first.
void readResolution(CameraDefinition& camera, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    ViewportUnit unit = unitOfWord(text);
    if (!resolutionUnit(unit)) FATAL("Resolution \"%s\" inappropriate", text);
    if (camera.resolution != UNIT_UNSET) warnOverwrite();
    camera.resolution = unit;
}

// The easer is read from the block under this key, one level deeper than the key itself.
void readDefinitionEasing(CameraDefinition& camera, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    readEaser(camera.definitionEasing, path, depth + 1);
}

void readPositionEasing(CameraDefinition& camera, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    readEaser(camera.positionEasing, path, depth + 1);
}

// Each POINT_TRACKER line appends one tracker, so the trackers keep the order of the definition. A
// point tracker after a region tracker is fatal, whichever order they come in.
void readPointTracker(CameraDefinition& camera, PropertyPath& path, uint32_t depth) {
    if (camera.type == CAMERA_REGION_TRACKING) FATAL("Camera type error");
    camera.type = CAMERA_POINT_TRACKING;
    PointTracker tracker;
    readPointTrackerText(tracker, propertyValue(path, depth));
    camera.trackers.push_back(std::move(tracker));
}

void readRegionTracker(CameraDefinition& camera, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    if (camera.type == CAMERA_POINT_TRACKING) FATAL("Camera type error");
    camera.type = CAMERA_REGION_TRACKING;
    FATAL("TO-DO: IMPLEMENT!");
}

void readCameraMetadata(CameraDefinition& camera, PropertyPath& path, uint32_t depth) {
    readMetadata(camera.metadata, path, depth);
}

constexpr KeyReader<CameraDefinition> kCameraKeys[] = {
    {"RESOLUTION", readResolution},          {"DEFINITION_EASING", readDefinitionEasing},
    {"POSITION_EASING", readPositionEasing}, {"POINT_TRACKER", readPointTracker},
    {"REGION_TRACKER", readRegionTracker},   {"METADATA", readCameraMetadata},
};

// "IF" as the first word of a tracker, ended by whitespace, a parenthesis or the end.
bool startsWithIf(const char* text, std::size_t& afterIf) {
    std::size_t at = 0;
    while (isWhitespace(text[at]))
        ++at;
    if (std::strncmp(text + at, "IF", 2) != 0) return false;
    char next = text[at + 2];
    if (next != '\0' && next != '(' && !isWhitespace(next)) return false;
    afterIf = at + 2;
    return true;
}

// The object and the file name are not used.
CameraDefinition* makeCamera(const GameObject&, const char*) {
    return new CameraDefinition;
}

// A camera that names no tracker is a recoverable error. An unset resolution becomes screen
// pixels.
void completeCamera(CameraDefinition& camera) {
    if (camera.resolution == UNIT_UNSET) camera.resolution = UNIT_SCREEN_PIXELS;
    completeEaser(camera.definitionEasing);
    completeEaser(camera.positionEasing);
    if (camera.trackers.empty()) RAISE(ERROR_RECOVERABLE, "Missing essential information");
}

} // namespace

// Example: for "IF (cond) (10, 20)", afterIf is 2, open is 3 and close is 8. The condition is then
// parsed from the range [4, 8), and the position is parsed from " (10, 20)", which starts at index
// 9.
void readPointTrackerText(PointTracker& tracker, const char* text) {
    std::size_t positionStart = 0;
    std::size_t afterIf = 0;
    if (startsWithIf(text, afterIf)) {
        std::size_t length = std::strlen(text);
        std::size_t open = 0;
        // A negative result means there is no "(" after IF.
        if (findAnyOf(text, afterIf, length, "(", &open) < 0)
            RAISE(ERROR_RECOVERABLE, "Failed to find an opening paren");
        // Only whitespace may stand between IF and its parenthesis.
        for (std::size_t i = afterIf; i < open; ++i) {
            if (!isWhitespace(text[i]))
                RAISE(ERROR_RECOVERABLE, "%s in range [%d,%d) of string \"%s\"",
                      "Unexpected characters", static_cast<int>(afterIf), static_cast<int>(open),
                      text);
        }
        std::size_t close = findClosingParenthesis(text, open, length);
        parseCondition(text, static_cast<int>(open + 1), static_cast<int>(close),
                       tracker.condition);
        positionStart = close + 1;
    }
    // Without IF, positionStart stays 0 and the whole text is the position.
    parseViewportPosition(tracker.position, text + positionStart);
    requirePosition(tracker.position);
}

const ObjectHandlers kCameraObjectHandlers =
    definitionHandlers<CameraDefinition, makeCamera, readKeys<CameraDefinition, kCameraKeys>,
                       completeCamera>();

// Both tests are needed, because the type is set as soon as one tracker key has been read.
bool cameraTracksPoints(const CameraDefinition& definition) {
    return definition.type == CAMERA_POINT_TRACKING && !definition.trackers.empty();
}

} // namespace qm
