// The physics settings file (assets/settings/physics.json). Each input becomes
// settings/physics.json of a scratch asset folder; it is parsed as the physics world parses it,
// then a small probe scene (ground, a ball, a crate, a capsule and a coin trigger on different
// layers) is loaded into a fresh engine whose physics world reads the file, and stepped for a
// second of game time.
// Properties: no crash or sanitizer report; a bad file gives an error naming it (and the world
// falls back to the defaults); good settings have finite gravity and a symmetric layer matrix and
// are the ones the world runs with; the probe's bodies keep finite poses and velocities.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/RegisterGameTypes.h"
#include "platform/core/StaticState.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace ps::fuzz {
namespace {

constexpr int kFrames = 60;
constexpr double kFrameTime = 1.0 / 60.0;

constexpr const char* kProbe = R"({"objects": [
  {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Ball", "layer": "Player", "position": [0, 2, 0],
   "components": [{"type": "Rigidbody", "mass": 1}, {"type": "SphereCollider", "radius": 0.5}]},
  {"name": "Crate", "layer": "Prop", "position": [0.3, 4, 0], "rotation": [10, 20, 30],
   "components": [{"type": "Rigidbody", "mass": 2}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
  {"name": "Capsule", "layer": "Enemy", "position": [1.5, 1.5, 0],
   "components": [{"type": "Rigidbody", "mass": 70, "freezeRotation": true},
                  {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}]},
  {"name": "CoinTrigger", "layer": "Coin", "position": [0, 1, 0],
   "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true}]}
]})";

struct Setup {
    ScratchDir assets{"physics"};
    std::filesystem::path file;
    Setup() {
        QuietLogs();
        RegisterGameTypes();
        MirrorShippedAssets(assets.path(), {"settings", "scenes"});
        assets.Write("scenes/PhysicsProbe.json", kProbe);
        file = assets.path() / "settings" / "physics.json";
    }
};

Setup& Fixed() {
    static Setup setup;
    return setup;
}

void CheckSettings(const PhysicsSettings& s) {
    Require(Finite(s.gravity), "gravity is not finite");
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            Require(s.LayersCollide(a, b) == s.LayersCollide(b, a),
                    "the layer matrix is not symmetric");
}

bool Same(const PhysicsSettings& a, const PhysicsSettings& b) {
    return a.gravity == b.gravity && a.collides == b.collides;
}

void RunProbe(const PhysicsSettings& expected, int frames) {
    StaticState::ResetAll();
    {
        Engine engine(Engine::Config{Fixed().assets.path()});
        engine.LoadScene("PhysicsProbe");
        for (int frame = 1; frame <= frames; ++frame) {
            engine.Frame(kFrameTime);
            Require(!engine.fatalError(), [&] {
                return "the probe scene did not load: " + engine.fatalError().value_or("");
            });
            if (frame == 1) {
                auto* world = engine.GetSystem<PhysicsWorld>();
                Require(world != nullptr, "the probe scene has no physics world");
                Require(Same(world->settings(), expected),
                        "the world does not run with the file's settings");
            }
            for (Rigidbody* body : engine.FindAll<Rigidbody>(true)) {
                const SceneObject& o = body->object();
                const std::string at = "frame " + std::to_string(frame) + ": '" + o.name() + "' ";
                Require(Finite(o.position()) && Finite(o.rotation()),
                        [&] { return at + "pose is not finite"; });
                Require(Finite(body->velocity()) && Finite(body->angularVelocity()),
                        [&] { return at + "velocity is not finite"; });
            }
        }
    }
    StaticState::ResetAll();
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    const std::string text(AsText(data, size));
    Fixed().assets.Write("settings/physics.json", text);
    const std::string label = Fixed().file.string();
    auto parsed = ps::PhysicsSettings::Parse(text, label);
    if (!parsed) {
        RequireClearError(parsed.error(), label);
        RunProbe(ps::PhysicsSettings{}, 1);  // a bad file leaves the world on the defaults
        return 0;
    }
    CheckSettings(*parsed);
    RunProbe(*parsed, kFrames);
    return 0;
}
