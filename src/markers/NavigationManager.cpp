#include "markers/NavigationManager.h"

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
    if (std::find(_targets.begin(), _targets.end(), target) == _targets.end())
        _targets.emplace_back(target);
}

void NavigationManager::RemoveTarget(OffscreenIndicator* target) {
    if (!target) return;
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
        // A sort on (distance, place) orders as a stable sort on the distance would, without
        // the stable sort's temporary buffer: the tick allocates nothing.
        sortScratch_.clear();
        for (std::size_t i = 0; i < _targets.size(); ++i)
            sortScratch_.emplace_back(glm::distance(from, _targets[i]->object().position()), i);
        std::sort(sortScratch_.begin(), sortScratch_.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
        });
        sortedScratch_.clear();
        for (const auto& [distance, i] : sortScratch_) sortedScratch_.push_back(_targets[i]);
        _targets.swap(sortedScratch_);
    }
    for (std::size_t i = 0; i < _targets.size(); ++i) {
        const bool lit = i == 0;
        if (_targets[i]->enabled() != lit) _targets[i]->SetEnabled(lit);
    }
}

}  // namespace ps
