// A pose: the local transform of every part of an animated model (a fighter's body, head,
// arms, weapon), indexed like the controller asset's part list.
// Plain value type, produced by clip sampling and cross-fade blending; no threading concerns.
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace ps {

struct PartPose {
    Vec3 position{0.0f};
    Quat rotation = IdentityQuat();
    Vec3 scale{1.0f};
};

// a + (b - a) * t per channel; rotations by spherical interpolation along the shorter arc.
PartPose Blend(const PartPose& a, const PartPose& b, float t);

struct Pose {
    std::vector<PartPose> parts;  // index = part index in the controller asset
};

}  // namespace ps
