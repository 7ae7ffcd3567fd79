// VirtualAxisSource: a component that owns one virtual axis and keeps it registered with Input
// while it is enabled (registered on onEnabled, unregistered on onDisabled / onDestroyed). Scene
// files, tutorials and tests set `value` (or another component writes it each frame) to drive
// Input::GetAxis(axisName) when the device is idle. Main thread only.
#pragma once

#include <string>

#include "platform/input/VirtualAxis.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class VirtualAxisSource : public Component {
public:
    std::string axisName = "Horizontal";
    float value = 0.0f;

    // Writes the value now. `axisName` and `value` are also read back at each onTick.
    void SetValue(float v);

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onTick() override;

    static void Reflect(TypeBuilder<VirtualAxisSource>& t);

private:
    VirtualAxis axis_;
    bool registered_ = false;
};

}  // namespace ps
