/*
 * Applies layouts before building draw data, so commands use the rectangles just laid out.
 */
#include "platform/ui/UiRenderSystem.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UiDrawBuilder.h"

namespace ps {

void UiRenderSystem::Render(Engine& engine) {
    LayoutRebuilder::RebuildAll(engine);
    BuildDrawData(engine, data_);
}

}  // namespace ps
