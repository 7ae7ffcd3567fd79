// Test support for props and coins: a world whose assets hold a small coin, a break effect and,
// on request, a copy of the game's own assets; the sound clips loaded; scene builders for a prop
// and for the pool and navigation manager a round scene has; and a list of the sounds playing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "arena/Coin.h"
#include "arena/DropableCoin.h"
#include "arena/ObjectPooler.h"
#include "arena/Prop.h"
#include "contracts/IDamageReceiver.h"
#include "game/RegisterGameTypes.h"
#include "platform/audio/SoundSystem.h"
#include "support/TestWorld.h"

namespace ps::test {

// A damage receiver that counts its strikes.
class Dummy : public Component, public IDamageReceiver {
public:
    int strikes = 0;
    void GetDamage() override { ++strikes; }
    SceneObject& Transform() override { return object(); }
    bool IsDead() override { return strikes > 0; }
    static void Reflect(TypeBuilder<Dummy>&) {}
};

class ArenaWorld {
public:
    explicit ArenaWorld(bool shippedAssets = false) {
        RegisterGameTypes();
        TypeRegistry::Global().Register<Dummy>("Dummy");
        if (shippedAssets)
            std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        world.assets().Write("prefabs/TestCoin.json", R"({"id": "coin", "name": "TestCoin",
          "components": [
            {"type": "DropableCoin", "_coinIdle": "idle", "_coinPickup": "pickup", "_col": "coin"},
            {"type": "SphereCollider", "isTrigger": true, "radius": 0.4}],
          "children": [
            {"id": "idle", "name": "Idle", "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]},
            {"id": "pickup", "name": "Pickup", "active": false}]})");
        world.assets().Write("prefabs/Fx.json", R"({"name": "Fx"})");
        SoundOf(world.engine()).LoadClips(std::filesystem::path(PROPSTORM_ASSET_DIR) / "sounds");
    }

    // The shared pool and the navigation manager, as the first objects of a scene.
    static std::string RoundObjects() {
        return R"({"id": "pool", "name": "Pool", "components": [{"type": "ObjectPooler"}]},
                  {"name": "Navigation", "components": [{"type": "NavigationManager"}]})";
    }

    // A prop standing on the floor at `position`, dropping `coins` TestCoins: a collider, a mesh
    // with one part below it, the Fx break effect. `propFields` and `components` are added to
    // the Prop entry and to the object's components.
    static std::string PropObject(const std::string& name, const std::string& position,
                                  int coins = 3, const std::string& propFields = "",
                                  const std::string& components = "") {
        return R"({"id": ")" + name + R"(", "name": ")" + name +
               R"(", "layer": "Prop", "position": )" + position + R"(, "components": [
              {"type": "Prop", "_mainMeshRenderer": ")" +
               name + R"( mesh", "_col": ")" + name + R"(", "_lootContainer": ")" + name +
               R"(", "_destroySound": "break", "_destroyEffects": [{"prefab": "Fx"}])" +
               propFields +
               R"(},
              {"type": "LootContainer", "_coinPrefab": {"prefab": "TestCoin"}, "_amount": )" +
               std::to_string(coins) + R"(},
              {"type": "BoxCollider", "center": [0, 0.5, 0]})" +
               components + R"(],
            "children": [{"id": ")" +
               name + R"( mesh", "name": "Mesh", "position": [0, 0.5, 0],
              "components": [{"type": "MeshRenderer"}],
              "children": [{"name": "Part", "components": [{"type": "MeshRenderer"}]}]}]})";
    }

    void LoadObjects(const std::string& objects) {
        world.LoadScene("Arena", R"({"objects": [)" + RoundObjects() + "," + objects + "]}");
    }
    Prop& PropNamed(const std::string& name) {
        return *world.engine().FindObject(name)->GetComponent<Prop>();
    }
    ObjectPooler& pool() { return *ObjectPooler::SharedInstance; }
    // Coins handed out by the pool and active now.
    std::vector<DropableCoin*> ActiveCoins() { return world.engine().FindAll<DropableCoin>(); }

    // Every sound the manager knows of now (ids are handed out from 1 up).
    std::vector<SoundInfo> Sounds() {
        std::vector<SoundInfo> out;
        for (SoundId id = 1; id < 512; ++id)
            if (auto info = SoundOf(world.engine()).Find(id)) out.push_back(*info);
        return out;
    }

    TestWorld world;
};

}  // namespace ps::test
