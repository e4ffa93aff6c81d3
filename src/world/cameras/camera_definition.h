#pragma once
// The data of a CAMERA object: what every camera instance made from it follows and how.
//
// A camera tracks points: each point tracker is a viewport position, optionally under a
// condition on the tracked actor's state, kept in definition order. Region tracking is a
// camera type the definitions may name but the engine does not provide: asking for it ends
// the program.
#include <cstdint>
#include <vector>

#include "defs/condition.h"
#include "defs/easing.h"
#include "defs/object_handlers.h"
#include "gfx/viewport.h"
#include "script/registry_ref.h"

namespace qm {

enum CameraType : uint32_t {
    CAMERA_TYPE_NONE = 0,
    CAMERA_POINT_TRACKING = 1,
    CAMERA_REGION_TRACKING = 2,
};

struct PointTracker {
    Condition condition;       // unset: the tracker always applies
    ViewportPosition position; // both lengths set
};

// Releasing a camera releases its metadata table.
struct CameraDefinition {
    CameraDefinition() = default;
    CameraDefinition(const CameraDefinition&) = delete;
    CameraDefinition& operator=(const CameraDefinition&) = delete;

    int32_t resolution = UNIT_UNSET;    // UNIT_SCREEN_PIXELS or UNIT_PIXELS
    Easer definitionEasing;             // DEFINITION_EASING
    Easer positionEasing;               // POSITION_EASING
    uint32_t type = CAMERA_TYPE_NONE;   // CameraType
    std::vector<PointTracker> trackers; // POINT_TRACKER lines, in order
    RegistryRef metadata;               // the METADATA table, empty while none
};

// True for a point tracker with points: the only kind of camera that can look anywhere.
bool cameraTracksPoints(const CameraDefinition& definition);

// Reads a POINT_TRACKER value: "[IF (condition)] (x, y)".
void readPointTrackerText(PointTracker& tracker, const char* text);

// The CAMERA OBJECT entry of the handler table.
extern const ObjectHandlers kCameraObjectHandlers;

} // namespace qm
