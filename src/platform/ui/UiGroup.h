// UiGroup: shared settings for a UI object and everything below it: opacity (alpha 0..1),
// whether the group catches pointer input (off: raycasts pass through the whole subtree) and
// whether its widgets are interactable. Nested groups multiply alpha and AND both flags.
// Main thread only; tweens that target a group die when it is freed.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class UiGroup : public Component {
public:
    static void Reflect(TypeBuilder<UiGroup>& t);

    float alpha = 1.0f;  // [0..1]
    bool catchesInput = true;
    bool interactable = true;

    struct State {
        float alpha = 1.0f;
        bool catchesInput = true;
        bool interactable = true;
    };
    // Combines this group's values into a parent's state (alpha clamped to 0..1).
    State Combine(const State& parent) const;
    // The effective state at an object: every enabled group on it and its ancestors.
    static State EffectiveAt(const SceneObject& object);
};

}  // namespace ps
