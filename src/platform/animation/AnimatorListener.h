// What an Animator reports while it updates: state entries and clip events.
// The listener is called synchronously from inside Animator::Update, on the thread that calls
// Update (the main thread). It may set or reset parameters of the animator that calls it (the
// change is seen by the next Update); it must not call Update or Reset of that animator, nor
// destroy it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ps {

struct StateInfo {
    int index = 0;                            // index into the asset's states
    std::string_view name;                    // the state's name
    std::span<const std::string> behaviours;  // behaviour names attached to the state
};

class AnimatorListener {
public:
    virtual ~AnimatorListener() = default;

    // A state was entered: the default state on the first Update, then every transition's
    // target (before the new state's first advance, so before its events at time 0).
    virtual void onStateEntered(const StateInfo& state) {}

    // Playback crossed a clip event; `op` names the component operation to call.
    virtual void onEvent(std::string_view op) {}
};

}  // namespace ps
