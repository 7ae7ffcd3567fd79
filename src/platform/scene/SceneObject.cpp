/*
 * Keeps a scene node's links, transform and components consistent as they change. Setters store
 * local values and take a new stamp from one process-wide clock; world getters combine local
 * values up the parent chain on demand, and position() reuses its last answer while the chain's
 * largest stamp is unchanged. Changes of activity or parent run inside a callback handed to the
 * lifecycle, which ends by refreshing the active flags of the whole subtree. Scenes own the
 * objects; parent and child links are raw pointers.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
// Transform stamps: every change takes the next number, so the largest stamp along an object's
// parent chain grows with every change of its world transform. Main thread only, like the scene.
// Never reset: services compare stamps they have seen, and a clock that went back could repeat one.
std::uint64_t NextTransformStamp() {
    static std::uint64_t clock = 0;
    // The first stamp is 1, so it cannot equal the 0 that positionStamp_ starts with, and the
    // first position() under a parent is computed.
    return ++clock;
}
}  // namespace

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)), ownStamp_(NextTransformStamp()) {
    ++engine.hierarchyVersion_;
}

SceneObject::~SceneObject() {
    // Components first, while their object still reads as alive to them; then the object's slot.
    components_.clear();
    RefTable::Release(refSlot_);
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Error("'{}': layer {} refused, layers are 0 to 31", name_, layer);
        return;
    }
    layer_ = layer;
}

void SceneObject::RefreshActiveInHierarchy() {
    // Reads only the direct parent's flag, so that one must be current already; the recursion
    // keeps this true by going top down. Under an inactive parent, an object whose own flag is
    // true still gets false, and so does everything below it.
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (SceneObject* child : children_) child->RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    engine_->lifecycle().ChangeHierarchy(*this, [&] {
        activeSelf_ = active;
        RefreshActiveInHierarchy();
    });
}

// --- transform -------------------------------------------------------------------------------

void SceneObject::TransformChanged() {
    ownStamp_ = NextTransformStamp();
}

std::uint64_t SceneObject::ChainStamp() const {
    std::uint64_t stamp = ownStamp_;
    for (const SceneObject* p = parent_; p; p = p->parent_) stamp = std::max(stamp, p->ownStamp_);
    return stamp;
}

void SceneObject::SetLocalPosition(const Vec3& p) {
    if (!IsFinite(p)) return log::Error("'{}': non-finite position refused", name_);
    localPosition_ = p;
    TransformChanged();
}

void SceneObject::SetLocalRotation(const Quat& r) {
    if (!IsFinite(r)) return log::Error("'{}': non-finite rotation refused", name_);
    localRotation_ = r;
    TransformChanged();
}

void SceneObject::SetLocalScale(const Vec3& s) {
    if (!IsFinite(s)) return log::Error("'{}': non-finite scale refused", name_);
    localScale_ = s;
    TransformChanged();
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    // Every change along the chain takes a newer stamp, so an equal stamp means the same answer.
    if (const std::uint64_t stamp = ChainStamp(); stamp != positionStamp_) {
        position_ = parent_->TransformPoint(localPosition_);
        positionStamp_ = stamp;
    }
    return position_;
}

Quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 SceneObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 SceneObject::TransformPoint(const Vec3& local) const {
    const Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
    // Undoes TransformPoint in reverse order, starting at the outermost ancestor. With position x
    // = 10, no rotation and scale 2, an x of 14 becomes 4, then 2. A zero scale has no inverse, so
    // that axis yields 0 instead of an infinity or NaN.
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    auto safeDivide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDivide(unrotated.x, localScale_.x), safeDivide(unrotated.y, localScale_.y),
            safeDivide(unrotated.z, localScale_.z)};
}

void SceneObject::SetPosition(const Vec3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void SceneObject::SetRotation(const Quat& world) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

// --- hierarchy -------------------------------------------------------------------------------

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void SceneObject::DetachFromParent() {
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else {
        scene_->RemoveRoot(*this);
    }
}

void SceneObject::TransferTo(Scene& scene) {
    // The early return also skips the children, which relies on a subtree sharing one scene. Each
    // descendant has to be moved on its own, because ownership lies with the scene and not with
    // the parent.
    if (scene_ == &scene) return;
    ++engine_->hierarchyVersion_;
    std::unique_ptr<SceneObject> self = scene_->Release(*this);
    scene.Adopt(std::move(self));
    for (SceneObject* child : children_) child->TransferTo(scene);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // IsChildOf looks up through any depth. A loop in the parent links would keep walks such as
    // ChainStamp from ever ending.
    if (parent == this || (parent && parent->IsChildOf(*this))) {
        log::Error("'{}' cannot become a child of itself or of its own child", name_);
        return;
    }
    // Read before the links change: afterwards the same getters would answer for the new parent.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    engine_->lifecycle().ChangeHierarchy(*this, [&] {
        DetachFromParent();
        if (parent) {
            TransferTo(*parent->scene_);
            parent_ = parent;
            parent->children_.push_back(this);
        } else {
            scene_->AddRoot(*this, scene_->roots().size());
        }
        if (keepWorld) {
            localPosition_ = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
            localRotation_ =
                parent ? glm::inverse(parent->rotation()) * worldRotation : worldRotation;
            const Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1.0f);
            auto safeDivide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
            localScale_ = {safeDivide(worldScale.x, parentScale.x),
                           safeDivide(worldScale.y, parentScale.y),
                           safeDivide(worldScale.z, parentScale.z)};
        }
        // Needed even when the local values are kept. With an own stamp of 9, going from a parent
        // stamped 5 to one stamped 3 would leave the maximum at 9, and position() would return the
        // place under the old parent.
        TransformChanged();
        RefreshActiveInHierarchy();
    });
    ++engine_->hierarchyVersion_;
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const auto before = std::find(list.begin(), list.end(), this) - list.begin();
    std::erase(list, this);
    // The index counts positions in the list without this object: in A, B, C, moving A to 1 gives
    // B, A, C. Negative values go to the front and too large ones to the end.
    const auto clamped =
        static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(clamped), this);
    if (static_cast<std::ptrdiff_t>(clamped) != before) ++engine_->hierarchyVersion_;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (SceneObject* child : children_) {
        // Siblings may share a name, so a failed descent does not end the search: for "a/b", a
        // first "a" without a "b" is passed over and the next "a" is tried.
        if (child->name_ != head || child->destroyPending_) continue;
        if (slash == std::string_view::npos) return child;
        if (SceneObject* found = child->FindChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// --- components ------------------------------------------------------------------------------

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    const std::type_index type = typeid(ref);
    const TypeInfo* info = engine_->types().Find(type);
    Attach(std::move(component), type, info ? info->tickHooks : std::uint8_t{Component::kAllTicks});
    return ref;
}

void SceneObject::Attach(std::unique_ptr<Component> component, std::type_index type,
                         std::uint8_t tickHooks) {
    Component& ref = *component;
    ref.object_ = this;
    ref.type_ = engine_->types().Find(type);
    ref.tickHooks_ = tickHooks;
    components_.push_back(std::move(component));
    ++engine_->hierarchyVersion_;
    // Comes last, so that the lifecycle meets a component that already knows its object and tick
    // hooks and can be found through GetComponent.
    engine_->lifecycle().ComponentAttached(ref);
}

}  // namespace ps
