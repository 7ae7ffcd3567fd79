// ArenaFeedback: what the windowed front end shows and plays for a strike, kept outside the
// game's state: a "+5" popup where a strike broke a prop (in the striker's colour, white for the
// player), the player's landed strikes (the camera shake's kicks) and the coin pickup sound.
// It sits with the fighters because it listens to their score reports and reads props and
// coins; nothing here writes to a component, so a run with it plays exactly as one without.
// Life cycle: one per front end, Track after each frame; it unsubscribes from what still lives
// when destroyed. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ps {

class Character;
class Coin;
class ComboController;
class Engine;
class Prop;

class ArenaFeedback {
public:
    static constexpr float kPopupLife = 1.0f;  // [s] real time from pop to gone
    static constexpr float kPopupRise = 1.2f;  // [m] it climbs over its life
    static constexpr float kPopupHeight = 1.2f;  // [m] above the prop's base where it starts
    static constexpr std::size_t kMaxPopups = 32;  // a tornado through a crowd of props
    static constexpr const char* kCoinSound = "coin";

    struct Popup {
        std::int32_t value = 0;  // the score the strike gave
        Vec3 at{0.0f};           // where it popped (world)
        Color color{1.0f};
        float age = 0.0f;  // [s]
    };
    // How a popup looks at its age: where it is drawn, its opacity and size factor.
    struct Look {
        Vec3 at{0.0f};
        float alpha = 0.0f;
        float scale = 1.0f;
    };

    ArenaFeedback() = default;
    ~ArenaFeedback();
    ArenaFeedback(const ArenaFeedback&) = delete;
    ArenaFeedback& operator=(const ArenaFeedback&) = delete;

    // Follows the props and score reports that were switched on since the last call (the
    // engine's enabled lists), and plays the pickup sound of every coin picked up since then.
    void Track(Engine& engine);
    // Ages the popups by real time and drops those past kPopupLife.
    void Advance(float realDelta);
    const std::vector<Popup>& popups() const { return popups_; }
    // The strikes the player landed since the last call.
    int TakePlayerStrikes();

    // With reduced motion a popup stays where it popped and only fades.
    static Look LookOf(const Popup& popup, bool reducedMotion);

private:
    void OnBreak(const Ref<Prop>& prop);
    void OnScore(Character* owner, float value);
    void Forget();

    template <typename T>
    struct Followed {
        Ref<T> ref;
        EventToken token = 0;
    };
    std::unordered_map<const Prop*, Followed<Prop>> props_;
    std::unordered_map<const ComboController*, Followed<ComboController>> combos_;
    struct FollowedCoin {
        Ref<Coin> ref;
        bool picked = false;     // picked up when last seen switched on
        std::uint32_t seen = 0;  // the Track pass that last saw it switched on
    };
    std::unordered_map<const Coin*, FollowedCoin> coins_;
    std::uint32_t pass_ = 0;
    std::vector<Popup> popups_;
    bool breakPending_ = false;  // a prop broke in the strike now being reported
    Vec3 breakAt_{0.0f};
    int playerStrikes_ = 0;
};

}  // namespace ps
