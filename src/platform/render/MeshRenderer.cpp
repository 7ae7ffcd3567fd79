/*
 * Ties the component's fields to the names reflection uses, with no range limits.
 */
#include "platform/render/MeshRenderer.h"

namespace ps {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("color", &MeshRenderer::color);
    t.Field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace ps
