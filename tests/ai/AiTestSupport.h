// A flat 20 x 20 m arena on a navigation mesh with the game's own prefabs: computer fighters
// (prefab "Ai") and props, in a world whose asset folder is a copy of the game's assets.
#pragma once

#include <filesystem>
#include <string>

#include "ai/Ai.h"
#include "ai/AiMove.h"
#include "ai/ChaseState.h"
#include "arena/Prop.h"
#include "game/RegisterGameTypes.h"
#include "platform/audio/SoundSystem.h"
#include "platform/navigation/NavMeshAgent.h"
#include "support/TestWorld.h"

namespace ps::test {

class AiWorld {
public:
    AiWorld() {
        RegisterGameTypes();
        std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        SoundOf(world.engine()).LoadClips(world.assets().path() / "sounds");
    }

    // Loads the arena with `entries` (scene object entries, comma separated) after the floor.
    void Load(const std::string& entries) { world.LoadScene("Arena", Scene(entries)); }
    static std::string Scene(const std::string& entries) {
        return std::string(R"({"objects": [
          {"name": "Pool", "components": [{"type": "ObjectPooler"}]},
          {"name": "Arena", "components": [{"type": "NavMeshSurface", "collect": "Children"}],
           "children": [{"name": "Floor", "layer": "Ground", "components": [
             {"type": "BoxCollider", "size": [20, 0.2, 20], "center": [0, -0.1, 0]}]}]},
          )") + entries + "]}";
    }

    static std::string Fighter(const std::string& id, float x, float z, const std::string& extra = "") {
        return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "prefab": "Ai", "position": [)" +
               std::to_string(x) + ", 0, " + std::to_string(z) + "]" + extra + "}";
    }
    static std::string Crate(const std::string& id, float x, float z) {
        return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "prefab": "Crate", "position": [)" +
               std::to_string(x) + ", 0, " + std::to_string(z) + "]}";
    }

    Ai& ai(const std::string& name) { return *Find(name).GetComponent<Ai>(); }
    ChaseState& chase(const std::string& name) { return *Find(name).GetComponent<ChaseState>(); }
    Prop& prop(const std::string& name) { return *Find(name).GetComponent<Prop>(); }
    SceneObject& Find(const std::string& name) {
        SceneObject* found = nullptr;
        for (SceneObject* root : world.engine().activeScene().roots())
            if (root->name() == name) found = root;
        if (!found) throw std::runtime_error("no object " + name);
        return *found;
    }

    TestWorld world;
};

}  // namespace ps::test
