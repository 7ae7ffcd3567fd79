/*
 * Enters CameraFollow and CameraFraming in the global type registry, each under its class name.
 */
#include "camera/RegisterCameraTypes.h"

#include "camera/CameraFollow.h"
#include "camera/CameraFraming.h"

namespace ps {

void RegisterCameraTypes() {
    TypeRegistry::Global().Register<CameraFollow>("CameraFollow");
    TypeRegistry::Global().Register<CameraFraming>("CameraFraming");
}

}  // namespace ps
