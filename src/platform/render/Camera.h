// Camera: a perspective view from its object's transform (looking along the object's forward,
// +Z, with its up, +Y). Screen points are in window pixels with the origin at the top-left and y
// down (the same space as the UI and pointer events); the aspect comes from ps::Device's screen
// size. Main thread only.
#pragma once

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Engine;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;     // [degrees] vertical, clamped to 1..179 when used
    float nearClipPlane = 0.3f;    // [m] > 0
    float farClipPlane = 1000.0f;  // [m] > near
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // Width / height of the screen (ps::Device), 1 when the screen has no size.
    static float Aspect();
    Mat4 ViewMatrix() const;        // world -> view (right-handed, looking down -Z in view space)
    Mat4 ProjectionMatrix() const;  // view -> clip (OpenGL depth range -1..1)

    // x, y: window pixels, top-left origin, y down. z: distance in front of the camera along its
    // forward [m]; negative for points behind it. For a point behind the camera x and y stay on
    // the side of the screen the point lies on (the projection is divided by |w|), so off-screen
    // markers point the right way; a point in the camera's own plane uses a tiny |w|.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The ray from the near plane through a screen point (x, y in pixels; z ignored).
    Ray ScreenPointToRay(const Vec3& screen) const;

    // The camera the game looks through: the first active, enabled camera tagged "MainCamera",
    // else the first active, enabled camera (in the loaded scenes' hierarchy order, as
    // Engine::FindAll gives them); null when there is none. Cameras list themselves while they
    // are enabled, so with one candidate (or one tagged) no scene walk is needed; only several
    // untagged or tagged ones are ordered by walking the scenes.
    static Camera* Main(Engine& engine);

    // List and unlist the camera for Main; a type derived from Camera that overrides them calls
    // these too.
    void onEnabled() override;
    void onDisabled() override;

    static void Reflect(TypeBuilder<Camera>& t);

private:
    float SafeFov() const;
    float SafeNear() const;
    float SafeFar() const;
};

}  // namespace ps
