// SceneObject: a node of a scene with a name, an active flag, a layer (0-31), a tag, a transform
// (local position, rotation and scale under an optional parent; children in sibling order) and
// its components. Objects are created, copied and destroyed through the Engine; destroying is
// deferred to the end of the frame, so pointers stay valid until then. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentCast.h"

namespace ps {

class Engine;
class Scene;

// A set of layers, bit n for layer n.
struct LayerMask {
    std::uint32_t bits = 0;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask Of(int layer) { return {1u << layer}; }
    bool operator==(const LayerMask&) const = default;
};

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Engine& engine() const { return *engine_; }
    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // values outside 0-31 are refused with a logged error

    // Own flag, and the flag combined with every ancestor's.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs onCreate (first time) and onEnabled of the components that wake up;
    // deactivating runs onDisabled and ends the routines of every component below.
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyPending_; }
    // This object's slot in the reference table (see Ref<T>).
    RefSlot refSlot() const { return refSlot_; }

    // Transform. Local values are relative to the parent; world values compose the chain.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    Vec3 TransformPoint(const Vec3& local) const;
    // Grows whenever the world transform may have changed: a local position, rotation, scale or
    // parent of this object or of an ancestor was set. The same number means the same world
    // transform, so a service can skip what has not moved (the physics world's static colliders).
    std::uint64_t transformStamp() const { return parent_ ? ChainStamp() : ownStamp_; }
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 forward() const { return TransformDirection({0, 0, 1}); }
    Vec3 right() const { return TransformDirection({1, 0, 0}); }
    Vec3 up() const { return TransformDirection({0, 1, 0}); }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // keepWorld keeps the world position and rotation; otherwise the local values are kept.
    // A null parent makes the object a root of its scene.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    // Direct child by name; "a/b" walks down a path.
    SceneObject* FindChild(std::string_view path) const;
    bool IsChildOf(const SceneObject& ancestor) const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), typeid(T), Component::TickHooksOf<T>());
        return ref;
    }
    // Adds a component made elsewhere (the type registry's factories).
    Component& AddComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (T* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    // Appends this object's components of type T (as GetComponents gives them) to `out`.
    template <typename T>
    void AppendComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (T* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    }
    // Depth first, this object first; includeInactive also searches inactive children.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (SceneObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Lifecycle;
    friend class SceneBuilder;

    SceneObject(Engine& engine, Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component, std::type_index type, std::uint8_t tickHooks);
    void RefreshActiveInHierarchy();
    void DetachFromParent();
    void TransferTo(Scene& scene);

    Engine* engine_;
    Scene* scene_;
    RefSlot refSlot_ = RefTable::Acquire();
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    std::size_t ownedIndex_ = 0;  // slot in the owning scene's list

    void TransformChanged();
    std::uint64_t ChainStamp() const;

    std::uint64_t ownStamp_;  // set from one process-wide clock on every change of this object
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    // position() as last worked out under a parent, and the chain's stamp it was worked out at.
    mutable Vec3 position_{0.0f};
    mutable std::uint64_t positionStamp_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace ps

// Fields of these types (layer masks, object and component references) read and write through
// codecs that need the whole object, so every component header gets them here.
#include "platform/scene/SceneFieldCodecs.h"
