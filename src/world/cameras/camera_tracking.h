#pragma once
// A camera's work in each drawn frame, as camera_instance.h tells it: cameraUpdate chooses
// the tracker point, eases toward the target and opens the camera's drawing state;
// cameraEnd closes it.
namespace qm {

struct CameraInstance;

void cameraUpdate(CameraInstance& camera);
void cameraEnd(CameraInstance& camera);

} // namespace qm
