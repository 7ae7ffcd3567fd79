// RoundVerdict: a round is decided once the frame that ended it is over. The strike that breaks
// the last prop ends the round while other strikes of the same frame may still be unreported (a
// hammer strikes at the end of the frame, after every hook, and the weapon reports a break before
// the score it earns), so whoever keeps a score table asks for the verdict when its round ends and
// hears `DecideRound` as the next frame starts: in its Input phase, before any physics step, tick
// or routine of that frame. Main thread only.
#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/FrameSystem.h"

namespace ps {

class Engine;

// Implemented by a component that keeps a round's score table.
class IRoundDecider {
public:
    virtual ~IRoundDecider() = default;
    virtual void DecideRound() = 0;
};

class RoundVerdict final : public FrameSystem {
public:
    // `decider` (a component) hears DecideRound once, at the start of the next frame, unless it
    // is freed first.
    static void Ask(Engine& engine, IRoundDecider& decider);

    void Input(Engine&) override;

private:
    std::vector<Ref<IRoundDecider>> pending_;
};

}  // namespace ps
