// Helpers for the physics tests: a listener that writes contact hooks into the shared journal,
// a mover that walks its object at a constant speed each physics tick, and builders for collider
// objects.
#pragma once

#include <string>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

namespace ps::test {

// Journal lines: "<label>.enter:<other object>", ".exit:", ".hit:", ".tick", ".physics".
class ContactLog : public Component {
public:
    std::string label = "?";
    bool logTicks = false;
    int enters = 0, exits = 0, hits = 0;
    Collision lastHit;

    void onTriggerEntered(Collider& other) override {
        ++enters;
        Log("enter:" + other.object().name());
    }
    void onTriggerExited(Collider& other) override {
        ++exits;
        Log("exit:" + other.object().name());
    }
    void onCollided(const Collision& c) override {
        ++hits;
        lastHit = c;
        Log("hit:" + c.other->object().name());
    }
    void onTick() override {
        if (logTicks) Log("tick");
    }
    void onPhysicsTick() override {
        if (logTicks) Log("physics");
    }
    static void Reflect(TypeBuilder<ContactLog>&) {}

private:
    void Log(const std::string& what) { Journal::Shared().Add(label + "." + what); }
};

// Moves its object by `velocity` every physics tick (a kinematic or static mover).
class Walker : public Component {
public:
    Vec3 velocity{0.0f};
    void onPhysicsTick() override {
        object().SetPosition(object().position() + velocity * engine().time().fixedDeltaTime());
    }
    static void Reflect(TypeBuilder<Walker>&) {}
};

inline void RegisterPhysicsTestTypes() {
    RegisterPhysicsTypes();
    TypeRegistry::Global().Register<ContactLog>("ContactLog");
    TypeRegistry::Global().Register<Walker>("Walker");
}

inline int Layer(const char* name) {
    return *Layers::NameToLayer(name);
}

}  // namespace ps::test
