// Prefab templates: objects loaded from assets/prefabs/<name>.json into a scene that is never
// live, so templates run no hooks; copies of them are made with Engine::Instantiate. Each file
// is read once and kept for the engine's life. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <tl/expected.hpp>

#include "platform/scene/Scene.h"

namespace ps {

class Engine;
class SceneObject;

class PrefabLibrary {
public:
    explicit PrefabLibrary(Engine& engine);
    ~PrefabLibrary();

    tl::expected<SceneObject*, std::string> Load(const std::string& name);
    Scene& templates() { return *templates_; }

private:
    Engine& engine_;
    std::unique_ptr<Scene> templates_;
    std::unordered_map<std::string, SceneObject*> loaded_;
    std::unordered_set<std::string> loading_;
};

}  // namespace ps
