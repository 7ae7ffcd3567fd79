// State shared while one scene or prefab file is read: the file's name for messages, the ids
// of its objects, and the references waiting for every object to exist. Also the remap table used
// when an object tree is copied. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <tl/expected.hpp>

namespace ps {

class SceneObject;
class Component;

class ReadContext {
public:
    using PrefabLoader = std::function<tl::expected<SceneObject*, std::string>(const std::string&)>;
    // Resolves one reference to the object it names; returns an error message or "".
    using Resolver = std::function<std::string(SceneObject* target)>;

    ReadContext(std::string file, PrefabLoader prefabs)
        : file_(std::move(file)), prefabs_(std::move(prefabs)) {}

    const std::string& file() const { return file_; }
    // "file: path: message", the form every load error takes.
    std::string Error(const std::string& path, const std::string& message) const;

    // Records that `id` names `object`; a second object with the same id is an error.
    std::string DeclareId(const std::string& id, SceneObject& object, const std::string& path);
    // Resolves later, once the whole file is built; `id` must name an object of the file.
    void Defer(std::string id, std::string path, Resolver resolver);
    tl::expected<SceneObject*, std::string> Prefab(const std::string& name, const std::string& path);

    // Runs every deferred reference; the first failure is returned as the error.
    std::string ResolveAll();

private:
    struct Pending {
        std::string id;
        std::string path;
        Resolver resolver;
    };
    std::string file_;
    PrefabLoader prefabs_;
    std::unordered_map<std::string, SceneObject*> ids_;
    std::vector<Pending> pending_;
};

// Old object/component -> copy, filled while an object tree is copied. References to anything
// outside the copied tree are kept as they are.
class RemapTable {
public:
    void Add(const SceneObject* from, SceneObject* to) { objects_[from] = to; }
    void Add(const Component* from, Component* to) { components_[from] = to; }
    SceneObject* Map(SceneObject* p) const;
    Component* Map(Component* p) const;

private:
    std::unordered_map<const SceneObject*, SceneObject*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

}  // namespace ps
