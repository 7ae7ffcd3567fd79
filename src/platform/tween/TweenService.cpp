/*
 * Stores tweens and sequences in chunked slots and moves them forward once per Update. New items
 * wait in incoming_ until the next Update merges them into order_; each top-level item is then
 * stepped by game or real time, and a sequence steps its own children. Getters, setters and
 * callbacks may call back into the service, so an item that ends is only marked dead, which makes
 * its ids stale at once, while busy_ holds off the release of its slot until no user code is
 * running.
 */
#include "platform/tween/TweenService.h"

#include "platform/core/Log.h"

#include <tweeny/tweeny.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace ps {
namespace {

// Durations, delays and intervals often come from data: bad values are reported and become 0.
float CheckSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0.0f) return seconds;
    log::Error("tween {} {} is not a finite, non-negative number of seconds; using 0", what,
               seconds);
    return 0.0f;
}

// Frame deltas that are negative or not finite would run time backwards or poison every tween.
float CheckDelta(float delta) {
    return std::isfinite(delta) && delta > 0.0f ? delta : 0.0f;
}

// Wraps from the largest value to 1, because generation 0 means a null id.
std::uint32_t NextGeneration(std::uint32_t g) {
    return g == std::numeric_limits<std::uint32_t>::max() ? 1 : g + 1;
}

}  // namespace

TweenService::~TweenService() {
    // Destroying the callbacks may run user destructors that call back in: let them find nothing.
    std::vector<std::unique_ptr<Slot[]>> doomed = std::move(chunks_);
    // `doomed` is destroyed at the end of this body, after the reset below; with slotCount_ at 0
    // Find returns null for every id, and busy_ at 1 keeps ReleasePending from touching slots that
    // have moved away.
    chunks_.clear();
    slotCount_ = 0;
    order_.clear();
    incoming_.clear();
    count_ = 0;
    busy_ = 1;
}

// ---- creation -------------------------------------------------------------------------------

TweenHandle TweenService::TweenFloat(std::function<float()> getter,
                                     std::function<void(float)> setter, float end, float duration) {
    // Calling an empty std::function would throw in the middle of an update, so it is refused
    // here; the null handle returned ignores every call.
    if (!getter || !setter) {
        log::Error("TweenFloat needs both a getter and a setter; no tween was created");
        return {};
    }
    if (!std::isfinite(end)) {
        log::Error("TweenFloat end value {} is not finite; no tween was created", end);
        return {};
    }
    tween::Tween tw;
    tw.track = tween::FloatTrack{std::move(getter), std::move(setter), 0.0f, end};
    tw.duration = CheckSeconds(duration, "duration");
    return AddTween(std::move(tw));
}

TweenHandle TweenService::TweenVec3(std::function<Vec3()> getter,
                                    std::function<void(const Vec3&)> setter, const Vec3& end,
                                    float duration) {
    if (!getter || !setter) {
        log::Error("TweenVec3 needs both a getter and a setter; no tween was created");
        return {};
    }
    if (!IsFinite(end)) {
        log::Error("TweenVec3 end value ({}, {}, {}) is not finite; no tween was created", end.x,
                   end.y, end.z);
        return {};
    }
    tween::Tween tw;
    tw.track = tween::Vec3Track{std::move(getter), std::move(setter), Vec3(0.0f), end};
    tw.duration = CheckSeconds(duration, "duration");
    return AddTween(std::move(tw));
}

SequenceHandle TweenService::CreateSequence() {
    const TweenId id = Allocate();
    At(id.index).body = tween::Sequence{};
    // Waiting in incoming_ keeps a sequence made by a callback out of the update that is running.
    incoming_.push_back(id);
    ++count_;
    return {this, id};
}

TweenHandle TweenService::AddTween(tween::Tween tween) {
    const TweenId id = Allocate();
    At(id.index).body = std::move(tween);
    incoming_.push_back(id);
    ++count_;
    return {this, id};
}

TweenId TweenService::Allocate() {
    std::uint32_t index = 0;
    // Freed slots are reused first, the latest one before the others. Otherwise the next index is
    // taken, and a chunk is added when that index falls past the last one. Existing chunks stay
    // where they are, so references to a slot remain valid while user code creates more items.
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = slotCount_++;
        if ((index >> kChunkShift) >= chunks_.size()) {
            chunks_.push_back(std::make_unique<Slot[]>(kChunkSize));
        }
    }
    Slot& slot = At(index);
    slot.state = SlotState::Live;
    return {index, slot.generation};
}

// ---- lookup ---------------------------------------------------------------------------------

const TweenService::Slot* TweenService::Find(TweenId id) const {
    if (id.IsNull() || id.index >= slotCount_) return nullptr;
    const Slot& slot = At(id.index);
    if (slot.state != SlotState::Live || slot.generation != id.generation) return nullptr;
    return &slot;
}

TweenService::Slot* TweenService::Find(TweenId id) {
    return const_cast<Slot*>(static_cast<const TweenService*>(this)->Find(id));
}

tween::Tween* TweenService::FindTween(TweenId id) {
    Slot* slot = Find(id);
    return slot ? std::get_if<tween::Tween>(&slot->body) : nullptr;
}

tween::Sequence* TweenService::FindSequence(TweenId id) {
    Slot* slot = Find(id);
    return slot ? std::get_if<tween::Sequence>(&slot->body) : nullptr;
}

bool TweenService::IsActive(TweenId id) const {
    const Slot* slot = Find(id);
    // A freed target makes the item inactive at once, although its slot stays live until an update
    // or a kill reaches it.
    return slot != nullptr && !TargetGone(*slot);
}

std::size_t TweenService::Count() const {
    // count_ still includes items whose target is gone but which have not been marked dead yet, so
    // they are taken off here. Children of sequences are skipped: they left count_ when AddStep
    // took them.
    std::size_t gone = 0;
    for (const auto* list : {&order_, &incoming_})
        for (TweenId id : *list) {
            const Slot* slot = Find(id);
            if (slot != nullptr && slot->parent.IsNull() && TargetGone(*slot)) ++gone;
        }
    return count_ - gone;
}

// ---- update ---------------------------------------------------------------------------------

void TweenService::Update(float gameDelta, float realDelta) {
    assert(!updating_ && "TweenService::Update must not be called from a tween callback");
    if (updating_) return;
    gameDelta = CheckDelta(gameDelta);
    realDelta = CheckDelta(realDelta);

    updating_ = true;
    ++busy_;
    Merge();
    // Items created by callbacks below go to incoming_, so this range covers exactly what
    // existed when the update began.
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TweenId id = order_[i];
        const Slot* slot = Find(id);
        if (slot == nullptr || !slot->parent.IsNull()) continue;
        if (TargetGone(*slot)) {
            MarkDead(id.index, true);
            continue;
        }
        StepTopLevel(id, slot->realTime ? realDelta : gameDelta);
    }
    updating_ = false;
    EndUserSection();
}

void TweenService::Merge() {
    // Only a death or an adoption by a sequence leaves entries to purge. Both lists are filtered,
    // since either can happen before an item's first update.
    if (orderDirty_) {
        const auto gone = [this](TweenId id) {
            const Slot* slot = Find(id);
            return slot == nullptr || !slot->parent.IsNull();
        };
        std::erase_if(order_, gone);
        std::erase_if(incoming_, gone);
        orderDirty_ = false;
    }
    order_.insert(order_.end(), incoming_.begin(), incoming_.end());
    incoming_.clear();
}

void TweenService::StepTopLevel(TweenId id, float dt) {
    Slot& slot = At(id.index);
    if (auto* tw = std::get_if<tween::Tween>(&slot.body)) {
        if (AdvanceTween(id, tw->elapsed + dt)) Finish(id);
    } else {
        AdvanceSequence(id, dt);
    }
}

// Moves a tween to `elapsed` seconds on its own clock (delay included). Returns true when it
// has just set its end value and is still alive, so the caller finishes it.
bool TweenService::AdvanceTween(TweenId id, float elapsed) {
    // Takes an absolute time, not a step, so a late start loses nothing: a child due at 2 and
    // first reached at 2.75 begins at 0.75.
    tween::Tween* tw = FindTween(id);
    if (tw == nullptr) return false;
    if (TargetGone(At(id.index))) {  // a tween inside a sequence whose own target was freed
        MarkDead(id.index, true);
        return false;
    }
    tw->elapsed = elapsed;
    if (elapsed < tw->delay) return false;

    if (!tw->started) {
        tw->started = true;
        // Read now rather than at creation, so the tween sets out from whatever value the getter
        // gives when the delay is over.
        std::visit([](auto& track) { track.start = track.get(); }, tw->track);
        tw = FindTween(id);  // the getter may have killed it
        if (tw == nullptr) return false;
    }

    // The slot is not released while user code runs, so `tw` stays valid during the setter.
    const float local = tw->elapsed - tw->delay;
    // With delay 1 and duration 2, elapsed 2.5 gives local 1.5 and a normalised time of 0.75;
    // elapsed 3.2 gives 2.2 and sets the exact end. A duration of 0 ends here, so the division
    // below never sees it.
    if (local >= tw->duration) {
        std::visit([](auto& track) { track.set(track.end); }, tw->track);
        return FindTween(id) != nullptr;
    }
    const float progress = Evaluate(tw->ease, local / tw->duration);
    std::visit(
        [progress](auto& track) {
            // Blends start and end by eased progress: from 10 to 20, progress 0.5 gives 15 and an
            // overshoot of 1.1 gives 21.
            track.set(tweeny::easing::linear.run(progress, track.start, track.end));
        },
        tw->track);
    return false;
}

void TweenService::AdvanceSequence(TweenId id, float dt) {
    tween::Sequence* seq = FindSequence(id);
    if (seq == nullptr) return;
    seq->elapsed += dt;
    const float now = seq->elapsed;

    // Steps are re-found by index after every call into user code: callbacks may append to this
    // sequence (growing `steps`) or kill it.
    for (std::size_t k = seq->firstPending;; ++k) {
        seq = FindSequence(id);
        if (seq == nullptr) return;
        // The size is read afresh each round, so a step appended by a callback runs in this same
        // pass if its start has been reached.
        if (k >= seq->steps.size()) break;
        tween::SequenceStep& step = seq->steps[k];
        if (step.done) continue;
        if (now < step.start) break;  // later steps start no earlier

        if (step.child.IsNull()) {
            // Marked done and moved out before the call: the callback may append, which can
            // reallocate `steps` and leave `step` dangling.
            step.done = true;
            std::function<void()> callback = std::move(step.callback);
            step.callback = nullptr;
            if (callback) callback();
            continue;
        }
        const TweenId child = step.child;
        if (FindTween(child) != nullptr && AdvanceTween(child, now - step.start)) Finish(child);
        // Finished, killed or target freed: in each case the step is over. Steps are not removed
        // from a live sequence, so k still names it.
        if (FindTween(child) == nullptr) {
            if (tween::Sequence* again = FindSequence(id)) again->steps[k].done = true;
        }
    }

    seq = FindSequence(id);
    if (seq == nullptr) return;
    while (seq->firstPending < seq->steps.size() && seq->steps[seq->firstPending].done) {
        ++seq->firstPending;
    }
    // The cursor test waits out an interval at the end: a 1 s tween followed by 0.5 s finishes at
    // 1.5. An empty sequence finishes on its first update.
    if (seq->firstPending == seq->steps.size() && now >= seq->cursor) Finish(id);
}

// Natural end: the end value is already set; mark dead, then call the completion callback.
void TweenService::Finish(TweenId id) {
    Slot* slot = Find(id);
    if (slot == nullptr) return;
    MarkDead(id.index, false);
    std::function<void()> callback = std::move(slot->onComplete);
    slot->onComplete = nullptr;
    if (callback) callback();
}

// Kill with complete=true. The item is marked dead first, so callbacks that kill it again (or
// call KillAll) do not complete it twice.
void TweenService::CompleteNow(std::uint32_t index) {
    Slot& slot = At(index);
    if (slot.state != SlotState::Live) return;
    if (TargetGone(slot)) {  // nothing left to complete into
        MarkDead(index, true);
        return;
    }
    // Children are left alive here because the loop below completes them one by one in timeline
    // order.
    MarkDead(index, false);
    if (auto* tw = std::get_if<tween::Tween>(&slot.body)) {
        // Jumps to the end value even if the delay has not passed and the start was never read.
        std::visit([](auto& track) { track.set(track.end); }, tw->track);
    } else {
        // A dead sequence cannot be appended to, so its steps stay put while this loop runs.
        auto& steps = std::get<tween::Sequence>(slot.body).steps;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            if (steps[k].done) continue;
            steps[k].done = true;
            if (steps[k].child.IsNull()) {
                std::function<void()> callback = std::move(steps[k].callback);
                steps[k].callback = nullptr;
                if (callback) callback();
            } else if (Find(steps[k].child) != nullptr) {
                CompleteNow(steps[k].child.index);
            }
        }
    }
    std::function<void()> callback = std::move(slot.onComplete);
    slot.onComplete = nullptr;
    if (callback) callback();
}

void TweenService::MarkDead(std::uint32_t index, bool withChildren) {
    Slot& slot = At(index);
    if (slot.state != SlotState::Live) return;
    slot.state = SlotState::Dead;
    // Makes every id and handle of this item stale at once, before its contents are destroyed.
    slot.generation = NextGeneration(slot.generation);
    if (slot.parent.IsNull()) {
        --count_;
        orderDirty_ = true;
    }
    pendingRelease_.push_back(index);
    if (!withChildren) return;
    if (auto* seq = std::get_if<tween::Sequence>(&slot.body)) {
        for (const tween::SequenceStep& step : seq->steps) {
            if (Find(step.child) != nullptr) MarkDead(step.child.index, true);
        }
    }
}

void TweenService::EndUserSection() {
    --busy_;
    ReleasePending();
}

// Frees dead slots once no user code is running. Destroying a callback may run user
// destructors that call back in; busy_ keeps those calls from releasing underneath us.
void TweenService::ReleasePending() {
    if (busy_ > 0) return;
    ++busy_;
    // Tested again each round, as a destructor run below may kill more items and add to the list.
    while (!pendingRelease_.empty()) {
        const std::uint32_t index = pendingRelease_.back();
        pendingRelease_.pop_back();
        Slot& slot = At(index);
        // Moved into locals that are destroyed at the end of the round, so what the callbacks
        // captured goes when the slot is already reset and back in free_.
        auto body = std::move(slot.body);
        auto callback = std::move(slot.onComplete);
        slot.body = tween::Tween{};
        slot.onComplete = nullptr;
        slot.state = SlotState::Free;
        slot.realTime = false;
        slot.target = nullptr;
        slot.life = {};
        slot.parent = {};
        free_.push_back(index);
    }
    --busy_;
}

// ---- kills ----------------------------------------------------------------------------------

bool TweenService::Kill(TweenHandle tween, bool complete) {
    return FindTween(tween.Id()) != nullptr && KillEach({tween.Id()}, complete) == 1;
}

bool TweenService::Kill(SequenceHandle sequence, bool complete) {
    return FindSequence(sequence.Id()) != nullptr && KillEach({sequence.Id()}, complete) == 1;
}

std::size_t TweenService::KillEach(const std::vector<TweenId>& victims, bool complete) {
    std::size_t killed = 0;
    // Keeps the slots in place while completion callbacks run. Inside an update busy_ is still
    // above 0 afterwards, so the release waits for the update to end.
    ++busy_;
    for (TweenId id : victims) {
        if (Find(id) == nullptr) continue;  // an earlier completion callback killed it
        ++killed;
        if (complete) {
            CompleteNow(id.index);
        } else {
            MarkDead(id.index, true);
        }
    }
    EndUserSection();
    return killed;
}

// A copy, because completion callbacks may create items during the kills; those are not in the
// list, so KillAll leaves them running and comes to an end.
std::vector<TweenId> TweenService::TopLevelSnapshot() const {
    std::vector<TweenId> ids;
    ids.reserve(order_.size() + incoming_.size());
    for (const auto* list : {&order_, &incoming_}) {
        for (TweenId id : *list) {
            const Slot* slot = Find(id);
            if (slot != nullptr && slot->parent.IsNull()) ids.push_back(id);
        }
    }
    return ids;
}

std::size_t TweenService::KillTarget(const void* target, bool complete) {
    // A released slot gets a null target, so null would otherwise match items that never set one.
    if (target == nullptr) return 0;
    std::vector<TweenId> victims;
    for (TweenId id : TopLevelSnapshot()) {
        const Slot& slot = *Find(id);
        if (slot.target == target) {
            victims.push_back(id);
            // A matching sequence takes its children along, so they are not listed or counted
            // separately.
            continue;
        }
        if (const auto* seq = std::get_if<tween::Sequence>(&slot.body)) {
            for (const tween::SequenceStep& step : seq->steps) {
                const Slot* child = Find(step.child);
                // Only the matching child ends; the sequence goes on and keeps its length.
                if (child != nullptr && child->target == target) victims.push_back(step.child);
            }
        }
    }
    return KillEach(victims, complete);
}

std::size_t TweenService::KillAll(bool complete) {
    return KillEach(TopLevelSnapshot(), complete);
}

// ---- sequences ------------------------------------------------------------------------------

void TweenService::AddStep(TweenId sequence, TweenId child, bool join) {
    tween::Sequence* seq = FindSequence(sequence);
    Slot* slot = Find(child);
    if (seq == nullptr || slot == nullptr) return;
    auto* tw = std::get_if<tween::Tween>(&slot->body);
    // The sequence will run the tween from the beginning of its clock, so one that has moved or
    // has a parent is refused; a sequence is refused too, having no Tween body.
    const bool fresh =
        tw != nullptr && slot->parent.IsNull() && !tw->started && tw->elapsed == 0.0f;
    assert(fresh && "only a tween that has not advanced yet can join a sequence");
    if (!fresh) {
        log::Error("a tween that already runs or belongs to a sequence cannot be added to one");
        return;
    }
    slot->parent = sequence;
    --count_;
    orderDirty_ = true;
    // Appending a 1 s tween to an empty sequence puts it at 0 and the cursor at 1. Joining one
    // with delay 0.5 and duration 2 also starts at 0 and moves the cursor to 2.5, where the next
    // Append goes. A shorter joined tween leaves the cursor alone.
    const float start = join ? seq->lastStart : seq->cursor;
    seq->steps.push_back({start, child, {}, false});
    seq->lastStart = start;
    seq->cursor = std::max(seq->cursor, start + tw->delay + tw->duration);
}

}  // namespace ps
