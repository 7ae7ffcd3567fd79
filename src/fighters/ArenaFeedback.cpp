#include "fighters/ArenaFeedback.h"

#include <algorithm>
#include <cmath>

#include "arena/Coin.h"
#include "arena/Prop.h"
#include "fighters/ComboController.h"
#include "fighters/Player.h"
#include "platform/audio/SoundSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

// Computer fighters wear their colour on the torso (the scene sets it per fighter).
Color StrikerColor(Character* owner) {
    if (!owner || owner->object().GetComponent<Player>()) return Color(1.0f);
    if (const SceneObject* torso = owner->object().FindChild("Model/body/Torso"))
        if (const auto* mesh = torso->GetComponent<MeshRenderer>()) {
            // Lifted toward white so dark colours still read over a dark floor.
            const Color c = mesh->color;
            return Color(0.35f + 0.65f * c.r, 0.35f + 0.65f * c.g, 0.35f + 0.65f * c.b, 1.0f);
        }
    return Color(1.0f, 0.9f, 0.4f, 1.0f);
}

template <typename Map>
void DropFreed(Map& map) {
    std::erase_if(map, [](const auto& entry) { return !entry.second.ref; });
}

}  // namespace

ArenaFeedback::~ArenaFeedback() { Forget(); }

void ArenaFeedback::Forget() {
    for (auto& [key, followed] : props_)
        if (Prop* prop = followed.ref.get()) prop->OnDestroy.Unsubscribe(followed.token);
    for (auto& [key, followed] : combos_)
        if (ComboController* combo = followed.ref.get()) combo->OnScoreChanged.Unsubscribe(followed.token);
    props_.clear();
    combos_.clear();
}

void ArenaFeedback::Track(Engine& engine) {
    // Freed first: a new component may take a freed one's address.
    DropFreed(props_);
    DropFreed(combos_);
    std::erase_if(coins_, [](const auto& entry) { return !entry.second.ref; });
    breakPending_ = false;

    // The engine's enabled lists, not walks of the scene: a prop or fighter is followed from its
    // first enabled frame (none breaks or scores before), and a coin is only picked up while it
    // is switched on.
    Lifecycle& lists = engine.lifecycle();
    for (Prop* prop : lists.Enabled<Prop>()) {
        if (props_.contains(prop)) continue;
        Ref<Prop> ref(prop);
        const EventToken token = prop->OnDestroy.Subscribe([this, ref] { OnBreak(ref); });
        props_.emplace(prop, Followed<Prop>{ref, token});
    }
    for (ComboController* combo : lists.Enabled<ComboController>()) {
        if (combos_.contains(combo)) continue;
        const EventToken token = combo->OnScoreChanged.Subscribe(
            [this](Character* owner, float value) { OnScore(owner, value); });
        combos_.emplace(combo, Followed<ComboController>{Ref<ComboController>(combo), token});
    }
    ++pass_;
    for (Coin* coin : lists.Enabled<Coin>()) {
        const SceneObject* effect = coin->_coinPickup.get();
        const bool picked = effect && effect->activeSelf();
        auto [it, added] = coins_.try_emplace(coin, FollowedCoin{Ref<Coin>(coin)});
        if (picked && !it->second.picked) {
            PlayParams params;
            params.volume = 0.8f;
            params.position = coin->object().position();
            SoundOf(engine).Play(kCoinSound, params);
        }
        it->second.picked = picked;
        it->second.seen = pass_;
    }
    // A coin switched off (back in its pool) is not picked up: taken again and picked up within
    // one frame, it still sounds.
    for (auto& [key, followed] : coins_)
        if (followed.seen != pass_) followed.picked = false;
}

void ArenaFeedback::OnBreak(const Ref<Prop>& prop) {
    if (const Prop* p = prop.get()) {
        breakPending_ = true;
        breakAt_ = p->object().position();
    }
}

void ArenaFeedback::OnScore(Character* owner, float value) {
    // The weapon breaks the prop, then reports the score, within one call: the pending break is
    // this strike's. A score with no break pops over the striker.
    Vec3 at = breakPending_ ? breakAt_ : (owner ? owner->object().position() : Vec3(0.0f));
    at.y += kPopupHeight;
    breakPending_ = false;
    if (owner && owner->object().GetComponent<Player>()) ++playerStrikes_;
    if (!std::isfinite(value) || !IsFinite(at)) return;
    if (popups_.size() >= kMaxPopups) popups_.erase(popups_.begin());
    popups_.push_back({static_cast<std::int32_t>(std::lround(std::clamp(value, -1e6f, 1e6f))), at,
                       StrikerColor(owner), 0.0f});
}

void ArenaFeedback::Advance(float realDelta) {
    if (!(realDelta > 0.0f) || !std::isfinite(realDelta)) return;
    for (Popup& popup : popups_) popup.age += realDelta;
    std::erase_if(popups_, [](const Popup& p) { return p.age >= kPopupLife; });
}

int ArenaFeedback::TakePlayerStrikes() { return std::exchange(playerStrikes_, 0); }

ArenaFeedback::Look ArenaFeedback::LookOf(const Popup& popup, bool reducedMotion) {
    const float t = std::clamp(popup.age / kPopupLife, 0.0f, 1.0f);
    Look look;
    look.at = popup.at;
    // Full for the first 40 %, then fading out.
    look.alpha = t < 0.4f ? 1.0f : 1.0f - (t - 0.4f) / 0.6f;
    if (reducedMotion) return look;
    const float rise = 1.0f - (1.0f - t) * (1.0f - t);  // quick start, easing off
    look.at.y += kPopupRise * rise;
    // A pop: 1.4 times the size at first, settled by a fifth of its life.
    look.scale = t < 0.2f ? 1.4f - 2.0f * t : 1.0f;
    return look;
}

}  // namespace ps
