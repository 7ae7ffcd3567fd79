// ShapeOverlap: whether two Bullet shapes overlap at given poses, a plain yes or no without
// penetration depth or contact points, which is all a trigger volume needs. Spheres, boxes and
// capsules are tested exactly on their full size (a box's margin lies inside it); any other
// convex shape goes through GJK on its core and margin. Compound shapes are for the caller to
// walk child by child. Pure functions; any thread.
#pragma once

class btCollisionShape;
class btTransform;

namespace ps {

// True when the two shapes touch or overlap; shapes that are not convex (compounds, the empty
// shape) never do.
bool ShapesOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB);

}  // namespace ps
