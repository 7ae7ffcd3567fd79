/*
 * Loads prefab files on demand into one shared template scene and caches the root by name. Load
 * checks the name, guards against cycles and deep nesting, then drives a SceneBuilder to
 * completion.
 */
#include "platform/scene/PrefabLibrary.h"

#include "platform/registry/DataLimits.h"
#include "platform/registry/JsonInput.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"

namespace ps {

PrefabLibrary::PrefabLibrary(Engine& engine)
    : engine_(engine), templates_(std::make_unique<Scene>("Prefabs", false)) {}

PrefabLibrary::~PrefabLibrary() = default;

tl::expected<SceneObject*, std::string> PrefabLibrary::Load(const std::string& name) {
    // Callers share this one template object. Only successes are stored, so a failed name is read
    // again on the next call.
    if (const auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    const std::string label = "prefabs/" + CutInput(name) + ".json";
    // A name is a path below assets/prefabs/ ("levels/Courtyard"): nothing absolute, nothing
    // that climbs out.
    const auto file = ResolveAssetPath(engine_.assetRoot() / "prefabs", name + ".json");
    if (name.empty() || name.find('\\') != std::string::npos || !file)
        return tl::unexpected(label + ": not a valid prefab name");
    // loading_ holds the names still being built further up the stack. If A loads B and B asks for
    // A, A is found here and the recursion ends with an error.
    if (loading_.count(name)) return tl::unexpected(label + ": the prefab contains itself");
    // Each prefab that loads another while it loads adds to the call stack.
    if (loading_.size() >= limits::kPrefabNesting)
        return tl::unexpected(label + ": prefabs load other prefabs more than " +
                              std::to_string(limits::kPrefabNesting) + " deep");
    auto document = ReadJsonFile(*file, label);
    if (!document) return tl::unexpected(document.error());

    loading_.insert(name);
    SceneBuilder builder(engine_, *templates_, label, std::move(*document));
    std::string error = builder.BeginPrefab();
    while (error.empty() && !builder.done()) error = builder.Step(1024);
    if (error.empty()) error = builder.Finish();
    // Removed on success and failure alike; a name left behind would make later loads report a
    // cycle.
    loading_.erase(name);
    if (!error.empty()) {
        // A failed build may already have put objects in the template scene, so its roots are
        // freed before the error is returned.
        for (SceneObject* root : builder.roots()) engine_.FreeTree(*root);
        return tl::unexpected(error);
    }
    SceneObject* root = builder.roots().front();
    loaded_[name] = root;
    return root;
}

}  // namespace ps
