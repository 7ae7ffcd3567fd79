// EnabledLists: for each component type someone asks about, the engine's components of that type
// between their onEnabled and onDisabled, so readers that look every frame (the renderer, the
// strike feedback) need no walk of the scene. It sits with the lifecycle, which keeps it from its
// Enable and Disable: a component leaves its lists before it is freed, so entries never dangle.
// A list starts on the first ask, from the components enabled then (in creation order), and then
// grows in enable order: deterministic, never by address or hash. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/scene/ComponentCast.h"

namespace ps {

namespace detail {
std::size_t NextEnabledListSlot();
template <typename T>
std::size_t EnabledListSlot() {
    static const std::size_t slot = NextEnabledListSlot();
    return slot;
}
}  // namespace detail

class EnabledLists {
public:
    // `created` is the lifecycle's list of created components (holes are null).
    template <typename T>
    const std::vector<T*>& Of(const std::vector<Component*>& created) {
        const std::size_t slot = detail::EnabledListSlot<T>();
        if (slot >= bySlot_.size()) bySlot_.resize(slot + 1);
        if (!bySlot_[slot]) {
            auto list = std::make_unique<List<T>>();
            for (Component* c : created)
                if (c && c->IsActiveAndEnabled()) list->Add(*c);
            bySlot_[slot] = std::move(list);
            kept_.push_back(bySlot_[slot].get());
        }
        return static_cast<const List<T>&>(*bySlot_[slot]).items;
    }

    void Enabled(Component& c) {
        for (ListBase* list : kept_) list->Add(c);
    }
    void Disabled(Component& c) {
        for (ListBase* list : kept_) list->Remove(c);
    }

private:
    struct ListBase {
        virtual ~ListBase() = default;
        virtual void Add(Component& c) = 0;
        virtual void Remove(Component& c) = 0;
    };
    template <typename T>
    struct List final : ListBase {
        std::vector<T*> items;
        void Add(Component& c) override {
            if (T* t = ComponentCast<T>(&c)) items.push_back(t);
        }
        void Remove(Component& c) override {
            if (T* t = ComponentCast<T>(&c))
                if (auto it = std::find(items.begin(), items.end(), t); it != items.end()) items.erase(it);
        }
    };
    std::vector<std::unique_ptr<ListBase>> bySlot_;  // by detail::EnabledListSlot<T>()
    std::vector<ListBase*> kept_;                     // the lists made so far, in the order asked
};

}  // namespace ps
