/*
 * Keeps a scene's objects in two lists: owned_ holds them in no fixed order, roots_ points at the
 * ordered roots without owning them.
 */
#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"

namespace ps {

Scene::~Scene() {
    roots_.clear();
    owned_.clear();
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
    object->scene_ = this;
    object->ownedIndex_ = owned_.size();
    owned_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject& object) {
    const std::size_t index = object.ownedIndex_;
    std::unique_ptr<SceneObject> out = std::move(owned_[index]);
    // The last object fills the gap and takes over its index: releasing index 1 of five moves
    // object 4 to slot 1.
    if (index + 1 != owned_.size()) {
        owned_[index] = std::move(owned_.back());
        owned_[index]->ownedIndex_ = index;
    }
    owned_.pop_back();
    return out;
}

void Scene::AddRoot(SceneObject& object, std::size_t index) {
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(std::min(index, roots_.size())), &object);
}

void Scene::RemoveRoot(SceneObject& object) { std::erase(roots_, &object); }

}  // namespace ps
