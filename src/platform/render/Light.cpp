/*
 * Lists the light's fields for reflection and answers which light counts and where it shines.
 */
#include "platform/render/Light.h"

#include "platform/scene/Engine.h"

namespace ps {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity).AtLeast(0.0);
    t.Field("ambientColor", &Light::ambientColor);
    t.Field("shadows", &Light::shadows);
}

Vec3 Light::direction() const {
    const Vec3 d = object().forward();
    // Normalizing a zero vector would give NaN, so a forward shorter than about 1e-6 becomes
    // straight down.
    return SqrLength(d) > 1e-12f ? glm::normalize(d) : Vec3(0, -1, 0);
}

Light* Light::Main(Engine& engine) {
    for (Light* light : engine.FindAll<Light>())
        if (light->IsActiveAndEnabled()) return light;
    return nullptr;
}

}  // namespace ps
