#include "camera/RegisterCameraTypes.h"

#include "camera/CameraFollow.h"

namespace ps {

void RegisterCameraTypes() { TypeRegistry::Global().Register<CameraFollow>("CameraFollow"); }

}  // namespace ps
