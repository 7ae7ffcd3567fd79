// CameraFraming: fits the game camera's field of view to the screen's shape. A phone held upright
// is narrow, so the portrait view keeps its wide angle to show the arena's width; held sideways
// the same angle would shrink the fighters to half their size, so the landscape view closes in.
// Between the two shapes the angle follows the aspect linearly. And where the player stands near
// the arena's near edge, it slides the camera forward so the floor still reaches down to the
// stick's band instead of leaving empty background above it (not during the follow camera's
// scripted shots). The floor is the largest active plane renderer, looked up again when the
// level changes. It runs every frame before that frame's visibility checks and drawing, and
// never turns the camera, so the stick's directions stay those of the follow camera.
// Main thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"

namespace ps {

class Camera;

class CameraFraming : public Component {
public:
    static constexpr float kPortraitAspect = 1.0f;          // and narrower: _portraitFieldOfView
    static constexpr float kLandscapeAspect = 16.0f / 9.0f;  // and wider: _landscapeFieldOfView

    float _portraitFieldOfView = 60.0f;   // [degrees] vertical
    float _landscapeFieldOfView = 46.0f;  // [degrees] vertical
    float _stickTop = 0.67f;    // share of the screen height, from the top, where the stick's band starts
    float _edgeMargin = 0.3f;   // [m] of ground past the floor's near edge that may show there

    // The vertical field of view for a screen of aspect width / height.
    float FieldOfViewFor(float aspect) const;

    void onBegin() override { Apply(); }
    void onTick() override { Apply(); }

    static void Reflect(TypeBuilder<CameraFraming>& t);

private:
    void Apply();
    void KeepFloorToTheStick(Camera& camera);
    const MeshRenderer* Floor();

    bool _warned = false;  // about a missing Camera, once
    Ref<MeshRenderer> _floor;
};

}  // namespace ps
