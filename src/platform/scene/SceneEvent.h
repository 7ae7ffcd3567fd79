// SceneEvent: an event whose callbacks can also be configured in scene data, each a target
// component and the name of one of its registered operations. Raising calls the configured
// callbacks in file order, then the ones subscribed from code, synchronously on the main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace ps {

class Component;

class SceneEvent {
public:
    struct Call {
        Ref<Component> target;  // empty once the component is freed: the call is skipped
        std::string operation;
    };

    EventToken Subscribe(Event<>::Callback callback) {
        return runtime_.Subscribe(std::move(callback));
    }
    void Unsubscribe(EventToken token) { runtime_.Unsubscribe(token); }
    void Raise() const;
    bool HasSubscribers() const { return !calls.empty() || runtime_.HasSubscribers(); }

    std::vector<Call> calls;  // from scene data

private:
    Event<> runtime_;
};

}  // namespace ps
