// Tweens of a scene object's transform: thin helpers over the engine's TweenService whose handle
// has the object as its target, so KillTarget(&object) stops them and the engine kills them
// when the object is freed (a tween never writes into a freed object). Like every tween they
// run on game time unless SetRealTime(true), and start from wherever the value is on their
// first update. Main thread only.
#pragma once

#include "platform/core/Math.h"
#include "platform/tween/TweenHandle.h"

namespace ps {

class SceneObject;

// World position to `end` over `seconds`.
TweenHandle TweenPosition(SceneObject& object, const Vec3& end, float seconds);
// Local position (relative to the parent) to `end` over `seconds`.
TweenHandle TweenLocalPosition(SceneObject& object, const Vec3& end, float seconds);
// Local scale to `end` over `seconds`.
TweenHandle TweenScale(SceneObject& object, const Vec3& end, float seconds);

}  // namespace ps
