// Scene: a named set of scene objects that it owns, with its root objects in order. A live scene
// runs its objects' hooks; a scene that is still loading in the background, and the holder of
// prefab templates, are not live. The engine keeps the active scene and the scene of objects that
// survive scene loads. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ps {

class SceneObject;

class Scene {
public:
    Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    bool isLive() const { return live_; }
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t objectCount() const { return owned_.size(); }

private:
    friend class SceneObject;
    friend class Engine;

    void Adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Release(SceneObject& object);
    void AddRoot(SceneObject& object, std::size_t index);
    void RemoveRoot(SceneObject& object);

    std::string name_;
    bool live_;
    std::vector<SceneObject*> roots_;
    std::vector<std::unique_ptr<SceneObject>> owned_;  // every object of the scene, any order
};

}  // namespace ps
