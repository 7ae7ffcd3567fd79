// Event<Args...>: an ordered list of callbacks raised synchronously on the main thread.
// Raising walks a snapshot of the list taken when the raise starts, so a handler may subscribe or
// unsubscribe (itself or others) during a raise: the change applies from the next raise on.
// Subscribing returns a token for removal. Copying an event copies its subscriber list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ps {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = default;             // copies the subscriber list
    Event& operator=(const Event&) = default;  // replaces the subscriber list with a copy
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    // Appends a callback; the token removes exactly this subscription.
    EventToken Subscribe(Callback callback) {
        auto next = std::make_shared<List>(list_ ? *list_ : List{});
        const EventToken token = ++lastToken_;
        next->push_back({token, std::move(callback)});
        list_ = std::move(next);
        return token;
    }

    // Removes one subscription; an unknown token does nothing.
    void Unsubscribe(EventToken token) {
        if (!list_) return;
        auto next = std::make_shared<List>();
        next->reserve(list_->size());
        for (const auto& entry : *list_)
            if (entry.token != token) next->push_back(entry);
        list_ = next->empty() ? nullptr : std::move(next);
    }

    // Replaces every subscriber with this single callback (assignment semantics).
    EventToken Assign(Callback callback) {
        list_.reset();
        return Subscribe(std::move(callback));
    }

    void Clear() { list_.reset(); }
    bool HasSubscribers() const { return list_ && !list_->empty(); }
    std::size_t SubscriberCount() const { return list_ ? list_->size() : 0; }

    // Calls every subscriber in subscription order. Without subscribers it does nothing.
    void Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_;  // keeps the list alive and unchanged
        if (!snapshot) return;
        for (const auto& entry : *snapshot) entry.callback(args...);
    }

private:
    struct Entry {
        EventToken token;
        Callback callback;
    };
    using List = std::vector<Entry>;

    // Copy-on-write: a raise holds the old list while handlers install a new one.
    std::shared_ptr<const List> list_;
    EventToken lastToken_ = 0;
};

}  // namespace ps
