// Scene and prefab files (JSON under assets/). A scene file is {"objects": [object, ...]}; a
// prefab file is one object. An object:
//   {"id": "pool", "name": "Pool", "active": true, "layer": "Player" | 8, "tag": "Player",
//    "position": [x,y,z], "rotation": [x,y,z] degrees | [x,y,z,w], "scale": [x,y,z],
//    "components": [{"type": "ObjectPooler", "enabled": true, "<field>": value, ...}],
//    "children": [object, ...],
//    "prefab": "Coin",            <- an instance of assets/prefabs/Coin.json; the other keys
//                                    override its name, flags and transform and add components
//                                    and children
//    "overrides": [{"object": "Idle", "type": "MeshRenderer", "color": "#ffcc00"}]}
//                                 <- field values for components inside the instance: the object
//                                    by its path below the instance root ("" or absent: the root;
//                                    "a/b" walks down), the component by type (and "index" among
//                                    several of that type, default 0), then fields as in
//                                    "components" ("enabled" too). Only with "prefab".
// References name an object by its "id" in the same file, or a prefab as {"prefab": "Name"}.
// Limits (DataLimits.h): objects nest at most limits::kObjectDepth levels (a prefab instance with
// its template's levels) and one file builds at most limits::kObjectsPerFile objects; positions
// are within limits::kDistance and scales within limits::kSize of zero.
// SceneBuilder builds a file's objects into a scene that is not live, a bounded number of
// objects per step, so a background load spreads the work over frames. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <tl/expected.hpp>

#include "platform/registry/ReadContext.h"
#include "platform/registry/TypeRegistry.h"

namespace ps {

class Engine;
class Scene;
class SceneObject;
struct AssetStamp;

// Reads and parses a JSON file; the error names the file and the line and column.
tl::expected<Json, std::string> ReadJsonFile(const std::filesystem::path& file,
                                             const std::string& label);

class SceneBuilder {
public:
    // `label` names the file in messages (e.g. "scenes/Game.json").
    SceneBuilder(Engine& engine, Scene& target, std::string label, Json document);

    // Checks the document's shape and queues its root objects (a scene's "objects" array, or
    // the single object of a prefab).
    std::string BeginScene();
    std::string BeginPrefab();

    // Builds up to `budget` objects. Returns an error message, or "" (call again while !done()).
    std::string Step(std::size_t budget);
    bool done() const { return work_.empty(); }
    // Resolves references once everything is built.
    std::string Finish();

    std::size_t totalObjects() const { return total_; }
    std::size_t builtObjects() const { return built_; }
    const std::vector<SceneObject*>& roots() const { return roots_; }

private:
    struct Work {
        const Json* entry;
        SceneObject* parent;
        std::string path;
        std::size_t depth;  // 1 for a root
    };
    struct Count {
        std::size_t objects = 0;
        std::size_t depth = 0;
    };
    std::string Build(const Work& work);
    std::string ReadComponent(SceneObject& object, const Json& entry, const std::string& path);
    // The "overrides" of a prefab instance, applied to the fresh copy before its own components.
    std::string ApplyOverrides(SceneObject& instance, const Json& entry, const std::string& path);
    std::string ApplyOverride(SceneObject& instance, const std::string& prefab, const Json& entry,
                              const std::string& path);
    // Points the components a prefab copy brought along at the entry that places the copy.
    void RecordInstanceSources(SceneObject& instance, const std::string& path);
    std::string ReadObjectHeader(SceneObject& object, const Json& entry, const std::string& path,
                                 bool fromPrefab);
    static Count CountObjects(const Json& entry);
    // Adds a root entry's objects to the total; refuses it when it nests or counts too many.
    std::string CheckCount(const Json& entry, const std::string& path);
    Count MeasureTemplate(const SceneObject& root);

    Engine& engine_;
    Scene& target_;
    Json document_;
    ReadContext context_;
    std::shared_ptr<const AssetStamp> stamp_;  // null when the label names no asset file
    std::vector<Work> work_;
    std::vector<SceneObject*> roots_;
    std::size_t total_ = 0;  // entries of the file, for progress
    std::size_t built_ = 0;
    std::size_t objects_ = 0;  // entries and the other objects of prefab copies, for the limit
    std::unordered_map<const SceneObject*, Count> templateSizes_;
};

}  // namespace ps
