/*
 * Gives an engine without a window its UI event handling and a Render step that only rebuilds
 * layouts.
 */
#include "game/HeadlessUi.h"

#include "platform/scene/Engine.h"
#include "platform/scene/FrameSystem.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UiEventSystem.h"

namespace ps {

namespace {

// The UiRenderSystem's Render without BuildDrawData.
class HeadlessUiLayout : public FrameSystem {
public:
    void Render(Engine& engine) override { LayoutRebuilder::RebuildAll(engine); }
};

}  // namespace

void InstallHeadlessUi(Engine& engine) {
    // Each system is looked up first, so a second call on the same engine adds nothing.
    if (!engine.GetSystem<UiEventSystem>()) engine.AddSystem<UiEventSystem>(engine);
    if (!engine.GetSystem<HeadlessUiLayout>()) engine.AddSystem<HeadlessUiLayout>();
}

}  // namespace ps
