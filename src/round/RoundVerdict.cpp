#include "round/RoundVerdict.h"

#include "platform/scene/Engine.h"

namespace ps {

void RoundVerdict::Ask(Engine& engine, IRoundDecider& decider) {
    RoundVerdict* verdict = engine.GetSystem<RoundVerdict>();
    if (!verdict) verdict = &engine.AddSystem<RoundVerdict>();
    verdict->pending_.emplace_back(&decider);
}

void RoundVerdict::Input(Engine&) {
    if (pending_.empty()) return;
    // Taken out first: a decision may ask again while the list is walked.
    const std::vector<Ref<IRoundDecider>> due = std::move(pending_);
    pending_.clear();
    for (const Ref<IRoundDecider>& ref : due)
        if (IRoundDecider* decider = ref.get()) decider->DecideRound();
}

}  // namespace ps
