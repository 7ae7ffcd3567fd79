// State behaviours: small game objects attached by name to animator states (the controller lists
// the names) and told when their state is entered. Not components: an AnimatorComponent creates
// one instance per listed name per state when it binds its controller, and owns them.
// Life cycle: factories are registered at start-up (main thread; the table is never reset, like
// the type registry); behaviours live as long as the binding of their animator. Threading: main
// thread only; the hook runs inside the animator's update (AnimationSystem, frame phase 6) and
// may set parameters or disable the animator.
#pragma once

#include "platform/animation/AnimatorListener.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ps {

class AnimatorComponent;

class AnimStateBehaviour {
public:
    virtual ~AnimStateBehaviour() = default;

    // The state this behaviour belongs to was entered (the default state on the first update).
    virtual void onAnimStateEntered(AnimatorComponent& animator, const StateInfo& state) {}
};

// Name -> factory table for behaviours.
class AnimStateBehaviours {
public:
    using Factory = std::function<std::unique_ptr<AnimStateBehaviour>()>;

    // Registers (or replaces) the factory of a behaviour name.
    static void Register(std::string name, Factory factory);
    template <typename T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    // A new behaviour, or null for a name nobody registered.
    static std::unique_ptr<AnimStateBehaviour> Create(std::string_view name);
    static bool Has(std::string_view name);
};

}  // namespace ps
