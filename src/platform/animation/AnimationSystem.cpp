/*
 * Advances the registered animators once per frame in serial order and shares parsed controller
 * assets between them by path. Animators may be added or removed while the update runs: removals
 * leave null slots and additions wait in a second list, and both are settled once the loop has
 * finished. The lists hold plain pointers, so an animator must be removed before it is destroyed.
 */
#include "platform/animation/AnimationSystem.h"

#include "platform/animation/AnimatorComponent.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/Engine.h"

#include <algorithm>

namespace ps {

AnimationSystem& AnimationSystem::Of(Engine& engine) {
    if (auto* system = engine.GetSystem<AnimationSystem>()) return *system;
    return engine.AddSystem<AnimationSystem>(engine);
}

std::shared_ptr<const AnimatorControllerAsset> AnimationSystem::Controller(
    const std::string& path) {
    // A cached null counts as a hit, so a path that failed is not read again and keeps returning
    // null.
    if (const auto it = cache_.find(path); it != cache_.end()) return it->second;
    std::shared_ptr<const AnimatorControllerAsset> asset;
    auto text = ReadAssetText(engine_.assetRoot(), path);
    if (!text) {
        log::Error("animator controller {}", text.error());
    } else if (auto parsed = AnimatorControllerAsset::Parse(*text, path); !parsed) {
        log::Error("animator controller {}", parsed.error());
    } else {
        asset = std::make_shared<const AnimatorControllerAsset>(std::move(*parsed));
    }
    cache_.emplace(path, asset);  // failures are remembered too: logged once per path
    return asset;
}

void AnimationSystem::Add(AnimatorComponent& animator) {
    // Inserting into animators_ mid-update would shift the entries under the loop's index, and
    // could advance one animator twice.
    auto& list = updating_ ? incoming_ : animators_;
    if (std::find(list.begin(), list.end(), &animator) != list.end()) return;
    // Keeps the list sorted by serial, whatever the order of the calls: adding 5 to 3, 7 puts it
    // between them.
    const auto at = std::upper_bound(list.begin(), list.end(), animator.serial(),
                                     [](std::uint64_t serial, const AnimatorComponent* a) {
                                         return a && serial < a->serial();
                                     });
    list.insert(at, &animator);
}

void AnimationSystem::Remove(AnimatorComponent& animator) {
    std::erase(incoming_, &animator);
    const auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    if (updating_)
        *it = nullptr;  // the update loop skips it; compacted when the update ends
    else
        animators_.erase(it);
}

std::size_t AnimationSystem::Count() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                  [](auto* a) { return a != nullptr; })) +
           incoming_.size();
}

// The key, not the message, decides what counts as a repeat, and it stays remembered for the life
// of the system.
void AnimationSystem::ErrorOnce(const std::string& key, const std::string& message) {
    if (logged_.insert(key).second) log::Error("{}", message);
}

void AnimationSystem::AfterRoutines(Engine& engine) {
    const float dt = engine.time().deltaTime();
    updating_ = true;
    // Index loop: entries removed during the update become null, additions wait in incoming_.
    for (std::size_t i = 0; i < animators_.size(); ++i)
        if (AnimatorComponent* a = animators_[i]) a->Advance(dt);
    updating_ = false;
    // Nulls go before the merge, so the sorted inserts below search live entries only.
    std::erase(animators_, nullptr);
    std::vector<AnimatorComponent*> incoming;
    incoming.swap(incoming_);
    // With updating_ already false, Add now targets animators_ and drops duplicates. Animators
    // merged here get their first Advance on the next update.
    for (AnimatorComponent* a : incoming) Add(*a);
}

}  // namespace ps
