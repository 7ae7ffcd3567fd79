/*
 * Mixes two part poses channel by channel; t is passed on unclamped, 0 giving a.
 */
#include "platform/animation/Pose.h"

namespace ps {

PartPose Blend(const PartPose& a, const PartPose& b, float t) {
    PartPose out;
    out.position = glm::mix(a.position, b.position, t);
    out.rotation = glm::slerp(a.rotation, b.rotation, t);
    out.scale = glm::mix(a.scale, b.scale, t);
    return out;
}

}  // namespace ps
