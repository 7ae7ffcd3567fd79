// The forward renderer for the 3D scene. Each frame, after Engine::Frame, Draw() renders what
// the scene holds: a shadow-map pass from the directional light, then every active, enabled
// MeshRenderer lit by that light plus ambient (planes get a 1 m ground grid), opaque before
// translucent, drawn instanced: one draw per primitive and pass (translucent ones per run of a
// primitive in back-to-front order). The meshes, barrels and player come from the engine's
// enabled lists, not a scene walk. Then the floor rings (each unbroken barrel's blast radius, the player's charge),
// then the live particles of every active, enabled ParticleSystem as blended, camera-facing quads
// in one batch. It also keeps what a strike shows outside the game's state (score popups, the
// camera shake, pickup sounds: ArenaFeedback) and the reduced-motion preference that stills
// them. docs/rendering.md describes the passes. Life cycle: made after the GL context,
// destroyed before it. Main thread only (the GL context's thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "camera/CameraShake.h"
#include "fighters/ArenaFeedback.h"
#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace ps {
class Engine;
class Camera;
}  // namespace ps

namespace ps::app {

class SceneRenderer {
public:
    static constexpr int kShadowMapSize = 1024;  // [px] square depth texture

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the viewport and draws the scene through `camera` (null: only clears).
    void Draw(Engine& engine, Camera* camera, int width, int height);

    int drawnLastFrame() const { return drawn_; }
    int particlesLastFrame() const { return particlesDrawn_; }
    int ringsLastFrame() const { return ringsDrawn_; }
    int drawCallsLastFrame() const { return drawCalls_; }
    int uniformCallsLastFrame() const { return uniformCalls_; }
    const ArenaFeedback& feedback() const { return feedback_; }
    bool reducedMotion() const { return shake_.reducedMotion(); }

    struct Batch;  // one instanced draw of the frame (SceneRenderer.cpp)

private:
    struct GpuMesh {
        std::uint32_t vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct LitUniforms {
        int viewProjection, lightViewProjection, lightDirection, lightColor, ambient, grid, shadows, shadowMap,
            texel;
    };
    void DrawFrame(Engine& engine, Camera* camera, int width, int height);
    void BuildBatches();  // the frame's instances and draws, uploaded
    void DrawBatches(const std::vector<Batch>& batches, bool lit);
    void DrawParticles(Engine& engine, const Camera& camera);
    void DrawRings(Engine& engine, const Camera& camera);
    void StreamAndDraw();  // the frame's vertices, through the particle program

    std::array<GpuMesh, 6> meshes_{};  // by MeshKind
    std::uint32_t litProgram_ = 0;
    std::uint32_t depthProgram_ = 0;
    std::uint32_t shadowFbo_ = 0;
    std::uint32_t shadowTexture_ = 0;
    std::uint32_t particleProgram_ = 0;
    LitUniforms lit_{};
    int depthLightViewProjection_ = -1;
    int particleViewProjection_ = -1;
    std::uint32_t instanceVbo_ = 0;
    std::size_t instanceVboBytes_ = 0;  // capacity of instanceVbo_
    std::uint32_t particleVao_ = 0, particleVbo_ = 0;
    std::size_t particleVboBytes_ = 0;  // capacity of particleVbo_
    int drawn_ = 0;
    int particlesDrawn_ = 0;
    int ringsDrawn_ = 0;
    int drawCalls_ = 0, uniformCalls_ = 0;
    int maxDrawCalls_ = 0, maxUniformCalls_ = 0;  // over the renderer's life, logged at the end
    ArenaFeedback feedback_;
    CameraShake shake_;
    struct Item;
    struct Frame;
    std::unique_ptr<Frame> frame_;
};

}  // namespace ps::app
