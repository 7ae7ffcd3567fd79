// Helpers for the navigation tests: builders for a floor, static boxes and agents in a
// TestWorld, the level's NavMeshSurface, and a runner that steps until an agent arrives.
#pragma once

#include <string>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"
#include "support/TestWorld.h"

namespace ps::test {

class NavWorld : public TestWorld {
public:
    NavWorld() {
        RegisterPhysicsTypes();
        RegisterNavigationTypes();
    }

    // A floor box on the "Ground" layer whose top is at y = 0.
    SceneObject& Floor(float sizeX = 20.0f, float sizeZ = 20.0f, Vec3 at = Vec3(0.0f)) {
        SceneObject& o = Create("Floor");
        o.SetLayer(*Layers::NameToLayer("Ground"));
        o.SetPosition(at + Vec3(0, -0.5f, 0));
        o.AddComponent<BoxCollider>().size = {sizeX, 1.0f, sizeZ};
        return o;
    }
    // A static box standing on the floor: `at` is the centre of its base.
    BoxCollider& Box(const std::string& name, const Vec3& at, const Vec3& size, float yaw = 0.0f) {
        SceneObject& o = Create(name);
        o.SetPosition(at + Vec3(0, size.y * 0.5f, 0));
        o.SetRotation(EulerDegrees({0, yaw, 0}));
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    // The level's surface; made last, so it sees every collider already there.
    NavMeshSurface& Surface(const std::string& name = "Level") {
        return Create(name).AddComponent<NavMeshSurface>();
    }
    NavMeshAgent& Agent(const std::string& name, const Vec3& at) {
        SceneObject& o = Create(name);
        o.SetPosition(at);
        return o.AddComponent<NavMeshAgent>();
    }
    NavigationWorld& nav() { return NavigationWorld::Of(engine()); }
    NavMesh* mesh() { return nav().mesh(); }

    // Steps until the agent has arrived (or `maxFrames`); returns the frames taken, -1 if not.
    int StepUntilArrived(const NavMeshAgent& agent, int maxFrames) {
        for (int frame = 1; frame <= maxFrames; ++frame) {
            Step();
            if (agent.arrived()) return frame;
        }
        return -1;
    }
};

// Horizontal distance.
inline float Distance2D(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace ps::test
