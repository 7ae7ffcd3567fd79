// PlayerInputs: turns the sampled stick or key axes into a world-space direction seen from the
// main camera (flat: no vertical part, not normalised), and raises OnUltimateInput on each release
// of the on-screen stick. Switched on at round start. Main thread only.
#pragma once

#include "fighters/CharacterInput.h"
#include "platform/core/Event.h"

namespace ps {

class PlayerInputs : public CharacterInput {
public:
    Event<> OnUltimateInput;

    Vec3 GetMoveDirection() override;
    Vec3 GetInputs() override;
    void UltimateInput() { OnUltimateInput.Raise(); }
    const Vec3& moveDirection() const { return _moveDirection; }

    void onBegin() override;

    static void Reflect(TypeBuilder<PlayerInputs>&) {}

private:
    Vec3 _moveDirection{0.0f};
};

}  // namespace ps
