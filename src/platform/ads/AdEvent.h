// AdEvent<Args...>: a list of callbacks that an ad service raises from its own worker thread.
// Unlike Event (main thread only), subscribing, unsubscribing and raising may happen on any
// threads at once. A raise calls a snapshot of the list taken when it starts, so a callback
// removed while a raise is running may still be called by that raise, once.
//
// Contract for subscribers: a callback runs on the service's thread and must not touch game
// state. It posts to a Mailbox (platform/core/Mailbox.h) and returns; the posted action runs on
// the main thread and reaches scene objects through a Ref.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ps {

template <typename... Args>
class AdEvent {
public:
    using Callback = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Callback callback) {
        std::lock_guard lock(mutex_);
        const Token token = ++lastToken_;
        entries_.push_back({token, std::make_shared<const Callback>(std::move(callback))});
        return token;
    }
    void Unsubscribe(Token token) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    bool HasSubscribers() const {
        std::lock_guard lock(mutex_);
        return !entries_.empty();
    }

    // Calls every subscriber in subscription order, outside the lock. A raise with few
    // subscribers (the clock's, every frame) takes its snapshot on the stack.
    void Raise(const Args&... args) const {
        constexpr std::size_t kOnStack = 4;
        std::array<std::shared_ptr<const Callback>, kOnStack> few;
        std::vector<std::shared_ptr<const Callback>> many;
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex_);
            count = entries_.size();
            if (count <= kOnStack) {
                for (std::size_t i = 0; i < count; ++i) few[i] = entries_[i].callback;
            } else {
                many.reserve(count);
                for (const Entry& e : entries_) many.push_back(e.callback);
            }
        }
        const std::shared_ptr<const Callback>* snapshot = count <= kOnStack ? few.data() : many.data();
        for (std::size_t i = 0; i < count; ++i)
            if (*snapshot[i]) (*snapshot[i])(args...);
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<const Callback> callback;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Token lastToken_ = 0;
};

}  // namespace ps
