// UnltimateIndicator: the charge bar near a fighter: a fill part scaled with the charge over a
// background, and an effect and a sound when the charge becomes full.
#pragma once

#include <string>

#include "platform/particles/ParticleSystem.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class UnltimateIndicator : public Component {
public:
    float _minScale = 0.2f;
    float _maxScale = 1.0f;
    Ref<SceneObject> _back;
    Ref<SceneObject> _indicator;
    Ref<ParticleSystem> _chargeComplete;
    std::string _completeChargeSound = "charge_complete";

    void UpdateSize(float value, bool completeEvent);
    void ResetIndicator();

    void onBegin() override;

    static void Reflect(TypeBuilder<UnltimateIndicator>& t);

private:
    void SetStartSizes();
};

}  // namespace ps
