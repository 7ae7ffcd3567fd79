/*
 * Connects an Animator, which only computes poses and reports, to the scene objects and components
 * of the game. Binding happens once, on the first call that needs it: it fetches the shared
 * controller, creates the animator, its listener and the behaviours of each state, then looks up
 * the part objects and writes the first pose. After that each Advance scales the time step, runs
 * the animator and copies its pose to the parts. During that run, state entries and clip events
 * come back through Reports to OnStateEntered and OnEvent. The parameter and query calls bind
 * first and then forward, falling back to false, 0 or an empty name when there is no animator.
 */
#include "platform/animation/AnimatorComponent.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

#include <fmt/format.h>

#include <cassert>
#include <cmath>
#include <functional>

namespace ps {
namespace {

std::uint64_t NextSerial() {
    // Creation order across the process; main thread only. Never reset: only the order of two
    // animators matters (the animation system updates them by it), never the number.
    static std::uint64_t next = 0;
    return ++next;
}

// Searches depth first and tests a child before its own children; the root's name is not tested.
// With children A and Hand, where A also contains a Hand, the one inside A wins because A's whole
// subtree is searched before the next sibling. Returns null when nothing matches.
SceneObject* FindDescendant(const SceneObject& root, std::string_view name) {
    for (SceneObject* child : root.children()) {
        if (child->name() == name) return child;
        if (SceneObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// Forwards the animator's reports to the component (kept out of the public interface).
class AnimatorComponent::Reports : public AnimatorListener {
public:
    explicit Reports(AnimatorComponent& owner) : owner_(owner) {}
    void onStateEntered(const StateInfo& state) override { owner_.OnStateEntered(state); }
    void onEvent(std::string_view op) override { owner_.OnEvent(op); }

private:
    AnimatorComponent& owner_;
};

AnimatorComponent::AnimatorComponent() : serial_(NextSerial()) {}

// Members are destroyed in reverse order of declaration, so reports_ goes before animator_.
// Clearing the listener first keeps the animator from holding a pointer to a dead object in
// between.
AnimatorComponent::~AnimatorComponent() {
    if (animator_) animator_->SetListener(nullptr);
}

void AnimatorComponent::Reflect(TypeBuilder<AnimatorComponent>& t) {
    t.Field("controller", &AnimatorComponent::controller);
    // The range covers the reflected field only. Code can write the public member directly, which
    // is why Advance checks the value again.
    t.Field("speed", &AnimatorComponent::speed).AtLeast(0).AtMost(limits::kSpeedFactor);
}

AnimationSystem& AnimatorComponent::System() {
    if (!system_) system_ = &AnimationSystem::Of(engine());
    return *system_;
}

void AnimatorComponent::onBegin() { EnsureBound(); }

void AnimatorComponent::onEnabled() { System().Add(*this); }

void AnimatorComponent::onDisabled() {
    // system_ is set by the first System() call, and onEnabled registers through it, so null here
    // means this component was never added. Testing the pointer also avoids creating the system
    // just to remove from it.
    if (system_) system_->Remove(*this);
}

void AnimatorComponent::onDestroyed() {
    if (system_) system_->Remove(*this);
}

bool AnimatorComponent::EnsureBound() {
    if (!bindTried_) {
        // Set before Bind runs, so a failed attempt is not repeated on every frame or parameter
        // call.
        bindTried_ = true;
        Bind();
    }
    return animator_ != nullptr;
}

void AnimatorComponent::Bind() {
    if (controller.empty()) {
        System().ErrorOnce(fmt::format("nocontroller:{}", object().name()),
                           fmt::format("Animator on '{}': no controller set; it stays inert",
                                       object().name()));
        return;
    }
    asset_ = System().Controller(controller);
    if (!asset_) return;  // logged once by the cache
    animator_ = std::make_unique<Animator>(asset_);
    reports_ = std::make_unique<Reports>(*this);
    // Nothing is reported until the first Update, so the behaviour lists below are complete before
    // OnStateEntered reads them.
    animator_->SetListener(reports_.get());

    behaviours_.clear();
    // One list per state, empty ones included, so a state index can be used directly as the
    // position.
    behaviours_.resize(asset_->states.size());
    for (std::size_t s = 0; s < asset_->states.size(); ++s) {
        for (const std::string& name : asset_->states[s].behaviours) {
            if (auto behaviour = AnimStateBehaviours::Create(name)) {
                behaviours_[s].push_back(std::move(behaviour));
            } else {
                // The key holds only the behaviour name, so an unknown name used by several states
                // or controllers is logged once.
                System().ErrorOnce("behaviour:" + name,
                                   fmt::format("{}: state '{}': unknown state behaviour '{}' "
                                               "(not registered); ignored",
                                               controller, asset_->states[s].name, name));
            }
        }
    }
    RebindParts();
    // Puts the parts into the default state's pose at time 0 without waiting for the first
    // Advance.
    WritePose();
}

void AnimatorComponent::RebindParts() {
    assert(!updating_ && "RebindParts during the animator's own update");
    if (!asset_) return;
    // Drops the old bindings and keeps one slot per asset part, because WritePose and PartObject
    // rely on the two sharing an index.
    parts_.assign(asset_->parts.size(), Ref<SceneObject>());
    for (std::size_t p = 0; p < asset_->parts.size(); ++p) {
        const std::string& name = asset_->parts[p].name;
        parts_[p] = FindDescendant(object(), name);
        if (!parts_[p]) {
            System().ErrorOnce(fmt::format("part:{}:{}:{}", controller, object().name(), name),
                               fmt::format("{}: part '{}' has no descendant object of that name "
                                           "under '{}'; it is not animated",
                                           controller, name, object().name()));
        }
    }
}

SceneObject* AnimatorComponent::PartObject(std::string_view part) const {
    if (!asset_) return nullptr;
    const int index = asset_->FindPart(part);
    return index < 0 ? nullptr : parts_[static_cast<std::size_t>(index)].get();
}

void AnimatorComponent::Advance(float dt) {
    if (!EnsureBound() || updating_) return;
    // A NaN speed fails the comparison too, so NaN, infinite and negative speeds all become 0. For
    // example, dt 0.02 at speed 1.5 gives a step of 0.03.
    const float rate = std::isfinite(speed) && speed > 0.0f ? speed : 0.0f;
    const float step = dt * rate;
    // While this is set, a callback that calls Advance again returns at once instead of
    // re-entering Update.
    updating_ = true;
    // A step of 0 still runs Update, so a paused animator goes on evaluating transitions and
    // reporting entries.
    animator_->Update(std::isfinite(step) && step > 0.0f ? step : 0.0f);
    updating_ = false;
    // A callback may have disabled us mid-update; the pose of this update is still the one
    // the animator computed, so write it (a disabled animator simply stops after this).
    WritePose();
}

void AnimatorComponent::WritePose() {
    if (!animator_) return;
    const Pose& pose = animator_->CurrentPose();
    for (std::size_t p = 0; p < parts_.size() && p < pose.parts.size(); ++p) {
        SceneObject* part = parts_[p].get();  // a part freed before the animator is skipped
        if (!part) continue;
        part->SetLocalPosition(pose.parts[p].position);
        part->SetLocalRotation(pose.parts[p].rotation);
        part->SetLocalScale(pose.parts[p].scale);
    }
}

void AnimatorComponent::OnStateEntered(const StateInfo& state) {
    if (state.index < 0 || static_cast<std::size_t>(state.index) >= behaviours_.size()) return;
    // Index loop over a list nobody resizes while bound.
    auto& list = behaviours_[static_cast<std::size_t>(state.index)];
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->onAnimStateEntered(*this, state);
}

void AnimatorComponent::OnEvent(std::string_view op) {
    // Snapshot: an operation may add components to this object. On the stack for the usual
    // few, so an event allocates nothing.
    constexpr std::size_t kInline = 16;
    const auto& components = object().components();
    const std::size_t count = components.size();
    // Only the first min(count, 16) slots are filled. With 20 components, indices 16 to 19 go to
    // `more`, and index 17 is read back as more[1].
    Component* inlined[kInline];
    std::vector<Component*> more;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < kInline)
            inlined[i] = components[i].get();
        else
            more.push_back(components[i].get());
    }
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = i < kInline ? inlined[i] : more[i - kInline];
        // Checked at call time, since an operation run earlier in this loop may have destroyed a
        // later component.
        if (c->IsDestroyed() || !c->type()) continue;
        // The loop goes on after a match, so each component with this operation gets the event.
        if (const Operation* operation = c->type()->FindOperation(op)) {
            found = true;
            (*operation)(*c);
        }
    }
    if (!found) {
        // The key leaves out the object, so many objects sharing a controller produce one message
        // per event name, naming the first object that met it.
        System().ErrorOnce(fmt::format("event:{}:{}", controller, op),
                           fmt::format("{}: animation event '{}' on '{}': no component of the "
                                       "object has an operation of that name",
                                       controller, op, object().name()));
    }
}

// --- parameters ------------------------------------------------------------------------------

void AnimatorComponent::SetBool(std::string_view name, bool value) {
    // Binding here lets a value set before onBegin reach the animator; onBegin then finds the
    // binding done and does not reset it.
    if (EnsureBound()) animator_->SetBool(name, value);
}
void AnimatorComponent::SetBool(ParamId id, bool value) {
    if (EnsureBound()) animator_->SetBool(id, value);
}
bool AnimatorComponent::GetBool(std::string_view name) {
    return EnsureBound() && animator_->GetBool(name);
}
bool AnimatorComponent::GetBool(ParamId id) {
    return EnsureBound() && animator_->GetBool(id);
}
void AnimatorComponent::SetInteger(std::string_view name, std::int32_t value) {
    if (EnsureBound()) animator_->SetInteger(name, value);
}
void AnimatorComponent::SetInteger(ParamId id, std::int32_t value) {
    if (EnsureBound()) animator_->SetInteger(id, value);
}
std::int32_t AnimatorComponent::GetInteger(std::string_view name) {
    return EnsureBound() ? animator_->GetInteger(name) : 0;
}
std::int32_t AnimatorComponent::GetInteger(ParamId id) {
    return EnsureBound() ? animator_->GetInteger(id) : 0;
}
void AnimatorComponent::SetFloat(std::string_view name, float value) {
    if (EnsureBound()) animator_->SetFloat(name, value);
}
void AnimatorComponent::SetFloat(ParamId id, float value) {
    if (EnsureBound()) animator_->SetFloat(id, value);
}
float AnimatorComponent::GetFloat(std::string_view name) {
    return EnsureBound() ? animator_->GetFloat(name) : 0.0f;
}
float AnimatorComponent::GetFloat(ParamId id) {
    return EnsureBound() ? animator_->GetFloat(id) : 0.0f;
}
void AnimatorComponent::SetTrigger(std::string_view name) {
    if (EnsureBound()) animator_->SetTrigger(name);
}
void AnimatorComponent::SetTrigger(ParamId id) {
    if (EnsureBound()) animator_->SetTrigger(id);
}
void AnimatorComponent::ResetTrigger(std::string_view name) {
    if (EnsureBound()) animator_->ResetTrigger(name);
}
void AnimatorComponent::ResetTrigger(ParamId id) {
    if (EnsureBound()) animator_->ResetTrigger(id);
}

std::string_view AnimatorComponent::CurrentStateName() {
    return EnsureBound() ? animator_->CurrentStateName() : std::string_view{};
}
float AnimatorComponent::NormalizedTime() {
    return EnsureBound() ? animator_->NormalizedTime() : 0.0f;
}
bool AnimatorComponent::IsInTransition() {
    return EnsureBound() && animator_->IsInTransition();
}

}  // namespace ps
