/*
 * Mirrors the component's public fields into a private record whose address Input holds while the
 * component is enabled. The registered_ flag makes repeated enable or disable calls harmless.
 */
#include "platform/input/VirtualAxisSource.h"

#include "platform/input/Input.h"

namespace ps {

void VirtualAxisSource::Reflect(TypeBuilder<VirtualAxisSource>& t) {
    t.Field("axisName", &VirtualAxisSource::axisName);
    t.Field("value", &VirtualAxisSource::value);
}

void VirtualAxisSource::SetValue(float v) {
    // The cleaned value also replaces the public field, so NaN does not linger there.
    value = IsFinite(v) ? v : 0.0f;
    axis_.value = value;
}

void VirtualAxisSource::onEnabled() {
    axis_.name = axisName;
    SetValue(value);
    if (!registered_) Input::RegisterVirtualAxis(axis_);
    registered_ = true;
}

void VirtualAxisSource::onDisabled() {
    if (registered_) Input::UnregisterVirtualAxis(axis_);
    registered_ = false;
}

void VirtualAxisSource::onDestroyed() { onDisabled(); }

void VirtualAxisSource::onTick() {
    // Input compares names at each lookup, so a rename needs no new registration.
    axis_.name = axisName;
    SetValue(value);
}

}  // namespace ps
