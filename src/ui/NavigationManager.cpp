/*
 * Lights at most one off-screen marker, the one nearest the player, and none while a target is
 * visible. Each tick drops freed markers, tests the rest against the screen, and either switches
 * all off or sorts them by distance and lights the first. Targets come from scene data or
 * AddTarget, and the sorted order is kept in _targets for the next tick.
 */
#include "ui/NavigationManager.h"

#include <algorithm>

#include "platform/core/Device.h"
#include "platform/core/StaticState.h"
#include "platform/render/Camera.h"
#include "platform/render/OffscreenIndicator.h"
#include "platform/render/ScreenProjector.h"
#include "platform/scene/Engine.h"

namespace ps {

NavigationManager* NavigationManager::_instance = nullptr;

void NavigationManager::Reflect(TypeBuilder<NavigationManager>& t) {
    t.Field("_player", &NavigationManager::_player);
    t.Field("_targets", &NavigationManager::_targets);
}

void NavigationManager::AddTarget(OffscreenIndicator* target) {
    if (!target) return;
    // A marker already listed is not added again; a second entry would make the last loop of
    // onTick switch the same marker on and then off.
    if (std::find(_targets.begin(), _targets.end(), target) == _targets.end())
        _targets.emplace_back(target);
}

void NavigationManager::RemoveTarget(OffscreenIndicator* target) {
    if (!target) return;
    // Switched off before it leaves the list, because onTick no longer touches it afterwards and a
    // lit marker would stay lit.
    target->SetEnabled(false);
    std::erase_if(_targets, [target](const Ref<OffscreenIndicator>& m) { return m == target; });
}

void NavigationManager::onCreate() {
    // The manager belongs to its scene; only the pointer is process-wide.
    static const bool resetRegistered = StaticState::Register([] { _instance = nullptr; });
    (void)resetRegistered;
    _instance = this;
}

void NavigationManager::onDestroyed() {
    // Clears the pointer only if it is still this manager's; a newer one may have replaced it in
    // onCreate.
    if (_instance == this) _instance = nullptr;
}

void NavigationManager::onTick() {
    // 0. Markers freed since the last tick are gone from the list.
    std::erase_if(_targets, [](const Ref<OffscreenIndicator>& m) { return !m; });

    // 1. Visibility pass, stopping at the first visible marker. Without a camera nothing is seen.
    bool anyVisible = false;
    if (const Camera* camera = Camera::Main(engine())) {
        const ScreenProjector projector(*camera);
        const float width = static_cast<float>(Device::ScreenWidth());
        const float height = static_cast<float>(Device::ScreenHeight());
        for (const Ref<OffscreenIndicator>& marker : _targets) {
            if (IsScreenPointVisible(projector.WorldToScreenPoint(marker->object().position()),
                                     width, height)) {
                anyVisible = true;
                break;
            }
        }
    }

    // 2. Something is on screen: no hint.
    if (anyVisible) {
        for (const Ref<OffscreenIndicator>& marker : _targets)
            if (marker->enabled()) marker->SetEnabled(false);
        return;
    }

    // 3. Nearest first (stable: ties keep the previous order), then light only the first.
    if (_player) {
        const Vec3 from = _player->position();
        sortScratch_.clear();
        for (const Ref<OffscreenIndicator>& marker : _targets)
            sortScratch_.emplace_back(glm::distance(from, marker->object().position()),
                                      marker.get());
        std::stable_sort(sortScratch_.begin(), sortScratch_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The scratch list holds one entry per target, so writing it back overwrites the whole
        // list. Distances 9, 4, 4 become 4, 4, 9, and the earlier of the two equal markers is lit.
        for (std::size_t i = 0; i < sortScratch_.size(); ++i) _targets[i] = sortScratch_[i].second;
    }
    for (std::size_t i = 0; i < _targets.size(); ++i) {
        // Without a player the list is unsorted, and its first entry is lit as it stands.
        const bool lit = i == 0;
        if (_targets[i]->enabled() != lit) _targets[i]->SetEnabled(lit);
    }
}

}  // namespace ps
