// Registers the camera subsystem's components (CameraFollow) with the type registry. Called once
// at start-up from RegisterGameTypes(), main thread.
#pragma once

namespace ps {

void RegisterCameraTypes();

}  // namespace ps
