/*
 * Resolves nested group settings by folding one group at a time into a running state.
 */
#include "platform/ui/UiGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"

namespace ps {

void UiGroup::Reflect(TypeBuilder<UiGroup>& t) {
    t.Field("alpha", &UiGroup::alpha).AtLeast(0).AtMost(1);
    t.Field("catchesInput", &UiGroup::catchesInput);
    t.Field("interactable", &UiGroup::interactable);
}

UiGroup::State UiGroup::Combine(const State& parent) const {
    // A non-finite alpha counts as fully opaque; clamping alone would let NaN through into every
    // product below.
    const float own = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    return {parent.alpha * own, parent.catchesInput && catchesInput,
            parent.interactable && interactable};
}

UiGroup::State UiGroup::EffectiveAt(const SceneObject& object) {
    State state;
    // Walks upwards from the object, though Combine is written parent first. Products and ANDs
    // give the same result either way: alphas 0.5 and 0.4 make 0.2.
    for (const SceneObject* o = &object; o; o = o->parent())
        for (const auto& component : o->components())
            if (const auto* group = dynamic_cast<const UiGroup*>(component.get());
                group && !group->IsDestroyed() && group->enabled())
                state = group->Combine(state);
    return state;
}

}  // namespace ps
