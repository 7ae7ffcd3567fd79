/*
 * Builds vector tweens from a getter and a setter on one transform value; the three functions
 * differ only in that value. The lambdas hold a bare pointer to the object, so the tween must not
 * outlive it, and SetTarget ties the two together.
 */
#include "platform/scene/ObjectTweens.h"

#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"

namespace ps {

TweenHandle TweenPosition(SceneObject& object, const Vec3& end, float seconds) {
    SceneObject* o = &object;
    return object.engine()
        .tweens()
        .TweenVec3([o] { return o->position(); }, [o](const Vec3& v) { o->SetPosition(v); }, end,
                   seconds)
        .SetTarget(o);
}

// Under an unrotated, unscaled parent at x = 10, an end of x = 2 arrives at world x = 12.
TweenHandle TweenLocalPosition(SceneObject& object, const Vec3& end, float seconds) {
    SceneObject* o = &object;
    return object.engine()
        .tweens()
        .TweenVec3([o] { return o->localPosition(); },
                   [o](const Vec3& v) { o->SetLocalPosition(v); }, end, seconds)
        .SetTarget(o);
}

TweenHandle TweenScale(SceneObject& object, const Vec3& end, float seconds) {
    SceneObject* o = &object;
    return object.engine()
        .tweens()
        .TweenVec3([o] { return o->localScale(); }, [o](const Vec3& v) { o->SetLocalScale(v); },
                   end, seconds)
        .SetTarget(o);
}

}  // namespace ps
