// A service that takes part in the frame at fixed phases (physics, input, tweens, rendering,
// sound). The engine calls each registered system in registration order within a phase.
// BeforePhysics runs once every frame, also in a frame that takes no fixed step. Services of the
// layers above the scene (sound, the asset cache) are systems too, so the engine owns them
// without knowing them; each folder reaches its own through Engine::GetSystem.
#pragma once

namespace ps {

class Engine;

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void Input(Engine&) {}                          // phase 3
    virtual void BeforePhysics(Engine&) {}                  // phase 4, before the fixed steps
    virtual void PhysicsStep(Engine&, float fixedDelta) {}  // phase 4, after every onPhysicsTick
    virtual void AfterRoutines(Engine&) {}                  // phase 6, after routines and delayed calls
    virtual void Render(Engine&) {}                         // phase 7, after onLateTick
    virtual void AfterDestroys(Engine&) {}                  // phase 7, last: after the deferred destroys
};

}  // namespace ps
