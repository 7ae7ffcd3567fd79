// Test-only fighter parts: a fighter that goes to Go on round start, a mover that stands still,
// and damage receivers that count their strikes; plus a world whose asset folder holds a copy of
// the game's assets (animation controller, configs, sounds) and a test fighter prefab.
#pragma once

#include <filesystem>

#include "contracts/IDamageReceiver.h"
#include "fighters/Character.h"
#include "fighters/RegisterFighterTypes.h"
#include "fighters/UltimateMeleeAttack.h"
#include "game/RegisterGameTypes.h"
#include "platform/audio/SoundSystem.h"
#include "support/TestWorld.h"

namespace ps::test {

class TestFighter : public Character {
public:
    void OnRoundStart() override { _currentCharacterState = State::Go; }
    static void Reflect(TypeBuilder<TestFighter>& t) { ReflectAs(t); }
};

class StillMove : public CharacterMove {
public:
    int steps = 0;
    int stops = 0;
    void Move() override {
        ++steps;
        OnIdle.Raise();
    }
    void StopMove() override { ++stops; }
    void onPhysicsTick() override { Move(); }
    static void Reflect(TypeBuilder<StillMove>&) {}
};

class Target : public Component, public IDamageReceiver {
public:
    int strikes = 0;
    void GetDamage() override { ++strikes; }
    SceneObject& Transform() override { return object(); }
    bool IsDead() override { return strikes > 0; }
    static void Reflect(TypeBuilder<Target>&) {}
};

inline void RegisterFighterTestTypes() {
    RegisterGameTypes();
    auto& types = TypeRegistry::Global();
    types.Register<TestFighter>("TestFighter");
    types.Register<StillMove>("StillMove");
    types.Register<Target>("Target");
}

// The fighter: body capsule on the "Enemy" layer, a weapon trigger in front, a tornado trigger
// around it, an indicator, the animator and its parts, every companion wired by reference.
inline const char* kTestFighterPrefab = R"({
  "id": "fighter", "name": "Fighter", "layer": "Enemy",
  "components": [
    {"type": "TestFighter", "_config": "configs/TestFighterConfig.json", "_characterMove": "fighter",
     "_characterAnim": "fighter", "_characterSounds": "fighter", "_ultimate": "fighter",
     "_characterWeapon": "fighter", "_comboController": "fighter"},
    {"type": "StillMove"},
    {"type": "CharacterAnim", "_animator": "model"},
    {"type": "CharacterSounds"},
    {"type": "MeleeWeapon", "_weaponTrigger": "weapon", "_eventTrigger": "model", "_layerMask": ["Prop", "Player"]},
    {"type": "UltimateMeleeAttack", "_indicator": "indicator", "_ultimateTrigger": "tornado", "_layerMask": ["Prop", "Player"]},
    {"type": "ComboController"},
    {"type": "Rigidbody", "isKinematic": true},
    {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}
  ],
  "children": [
    {"id": "model", "name": "Model", "components": [
        {"type": "Animator", "controller": "animation/Fighter.json"},
        {"type": "WeaponAnimationTrigger"}],
     "children": [
       {"name": "body", "position": [0, 0.9, 0], "children": [
         {"name": "head", "position": [0, 0.7, 0]},
         {"name": "arm_l", "position": [0.45, 0.3, 0]},
         {"name": "arm_r", "position": [-0.45, 0.3, 0], "children": [{"name": "weapon", "position": [0, -0.5, 0.4]}]}
       ]}
     ]},
    {"id": "weapon", "name": "WeaponVolume", "layer": "Weapon", "position": [0, 0.9, 1.0],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1.2, 1.2, 1.2]},
                    {"type": "TriggerEventReceiver"}]},
    {"id": "tornado", "name": "TornadoVolume", "layer": "Weapon", "position": [0, 0.9, 0],
     "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2.5, "enabled": false},
                    {"type": "TriggerEventReceiver"}]},
    {"id": "indicator", "name": "Indicator", "position": [0, 2.4, 0],
     "components": [{"type": "UnltimateIndicator", "_minScale": 0.2, "_maxScale": 1, "_back": "back",
                     "_indicator": "fill", "_chargeComplete": "spark"}],
     "children": [{"id": "back", "name": "Back"}, {"id": "fill", "name": "Fill"},
                  {"id": "spark", "name": "Spark", "active": false,
                   "components": [{"type": "ParticleSystem", "asset": "effects/coin_sparkle.json", "playOnAwake": false}]}]}
  ]
})";

class FighterWorld {
public:
    FighterWorld() {
        RegisterFighterTestTypes();
        std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        world.assets().Write("prefabs/TestFighter.json", kTestFighterPrefab);
        // Tuning of the tests' own, so the game's balance can change without touching them.
        world.assets().Write("configs/TestFighterConfig.json", R"({"type": "AiConfig",
            "_moveSpeed": 6.5, "_rotateSpeed": 720, "_scorePerEnemy": 5, "_ultimatePerEnemy": 10,
            "_ultimateDuration": 5, "_animSpeedMultiplier": 1.0})");
        SoundOf(world.engine()).LoadClips(world.assets().path() / "sounds");
    }
    TestWorld world;
};

}  // namespace ps::test
