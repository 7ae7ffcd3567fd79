// ScreenProjector: a camera's world-to-screen projection with its matrices computed once, for
// code that projects many points in one frame (markers, labels over objects). Gives exactly what
// Camera::WorldToScreenPoint gives (which is built on it). Life cycle: a value snapshot of the
// camera and the screen size when made; make a new one when either changes. Main thread only.
#pragma once

#include "platform/core/Math.h"

namespace ps {

class Camera;

class ScreenProjector {
public:
    explicit ScreenProjector(const Camera& camera);
    // x, y: window pixels, top-left origin, y down; z: depth along the camera's forward [m].
    Vec3 WorldToScreenPoint(const Vec3& world) const;

private:
    Mat4 view_;
    Mat4 projection_;
    float width_;
    float height_;
};

}  // namespace ps
