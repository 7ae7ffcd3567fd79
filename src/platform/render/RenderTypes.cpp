/*
 * Ties each rendering component to a fixed name in the one global registry, using the class's own
 * name as the string.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenIndicator.h"

namespace ps {

void RegisterRenderTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Camera>("Camera");
    types.Register<MeshRenderer>("MeshRenderer");
    types.Register<Light>("Light");
    types.Register<OffscreenIndicator>("OffscreenIndicator");
}

}  // namespace ps
