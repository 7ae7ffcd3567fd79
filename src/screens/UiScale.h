// UiScale: puts the player's UI scale (the settings panel's, StaticData::UiScalePercent) on the
// Canvas of its object, at onCreate and every frame after, so a change on the panel shows at once
// and a restart starts scaled. It sits with the screens because the HUD prefab is what it scales.
// Main thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class UiScale : public Component {
public:
    void onCreate() override { Apply(); }
    void onTick() override { Apply(); }
    void Apply();

    static void Reflect(TypeBuilder<UiScale>&) {}
};

}  // namespace ps
