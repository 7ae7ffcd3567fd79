// UiRenderSystem: in the Render phase (after onLateTick) applies the layouts and rebuilds the
// frame's UiDrawData, which the front end reads after Engine::Frame returns. Added by
// Ui::Install. Main thread only.
#pragma once

#include "platform/scene/FrameSystem.h"
#include "platform/ui/UiDrawData.h"

namespace ps {

class UiRenderSystem : public FrameSystem {
public:
    void Render(Engine& engine) override;
    // What the last Render built; valid until the next one.
    const UiDrawData& Current() const { return data_; }

private:
    UiDrawData data_;
};

}  // namespace ps
