// Tween service: eases float and Vec3 values through getter/setter pairs over time, runs
// sequences of tweens, intervals and callbacks, and kills by handle, by target or all at once.
// Life cycle: one per world. Update(gameDelta, realDelta) runs once a frame after the frame's
// ticks; anything created (even during Update) first advances on the next Update.
// Threading: main thread only. Callbacks run inside Update and Kill*, and may create or kill any
// tween there, the calling one included: a killed tween never calls its setter again.
// Targets: an item whose target is a scene object or component (SetTarget) dies, without calling
// its setter or completion callback, as soon as that target is freed.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/SequenceHandle.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenHandle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace ps {

class TweenService {
public:
    TweenService() = default;
    ~TweenService();
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    // Moves a value from where the getter finds it (read on the first Update after the delay,
    // not now: "from current") to `end` over `duration` seconds. A duration of 0 sets `end` on the
    // next Update. NaN or negative durations (bad data) are logged as errors and taken as 0.
    TweenHandle TweenFloat(std::function<float()> getter, std::function<void(float)> setter,
                           float end, float duration);
    TweenHandle TweenVec3(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter,
                          const Vec3& end, float duration);
    // An empty sequence; fill it through the handle before the next Update.
    SequenceHandle CreateSequence();

    // [s] advances game-time items by gameDelta and real-time items by realDelta, in creation
    // order. Not re-entrant: never call Update from a tween callback.
    void Update(float gameDelta, float realDelta);

    // Stops the item. With complete=true a tween first sets its end value and calls its completion
    // callback; a sequence runs every step it has not reached yet in timeline order (tweens jump
    // to their end values, callbacks are called) and then its own completion callback.
    // Returns false when the handle was no longer active.
    bool Kill(TweenHandle tween, bool complete = false);
    bool Kill(SequenceHandle sequence, bool complete = false);
    // Kills every tween and sequence whose target is `target` (null matches nothing), including
    // tweens with that target inside other sequences (those sequences go on without them).
    // Returns how many items were killed.
    std::size_t KillTarget(const void* target, bool complete = false);
    // Kills every item that exists when called; items created by completion callbacks survive.
    std::size_t KillAll(bool complete = false);

    // Active top-level items: tweens not inside a sequence, plus sequences. Items whose target
    // was freed no longer count, though their slots are reclaimed by the next Update.
    std::size_t Count() const;
    bool IsActive(TweenId id) const;

private:
    friend class TweenHandle;
    friend class SequenceHandle;

    enum class SlotState : std::uint8_t { Free, Live, Dead };

    struct Slot {
        std::uint32_t generation = 1;
        SlotState state = SlotState::Free;
        bool realTime = false;
        const void* target = nullptr;
        RefSlot life;    // the target's reference slot: once it is freed the item dies unrun
        TweenId parent;  // the owning sequence, or null for a top-level item
        std::function<void()> onComplete;
        std::variant<tween::Tween, tween::Sequence> body;
    };

    TweenId Allocate();
    Slot* Find(TweenId id);
    const Slot* Find(TweenId id) const;
    // Kills every listed item still alive, completing them if asked; returns how many.
    std::size_t KillEach(const std::vector<TweenId>& victims, bool complete);
    tween::Tween* FindTween(TweenId id);
    tween::Sequence* FindSequence(TweenId id);
    TweenHandle AddTween(tween::Tween tween);
    static bool TargetGone(const Slot& slot) { return !RefTable::Alive(slot.life); }

    void Merge();
    void StepTopLevel(TweenId id, float dt);
    bool AdvanceTween(TweenId id, float elapsed);
    void AdvanceSequence(TweenId id, float dt);
    void Finish(TweenId id);
    void CompleteNow(std::uint32_t index);
    void MarkDead(std::uint32_t index, bool withChildren);
    std::vector<TweenId> TopLevelSnapshot() const;
    void ReleasePending();
    void EndUserSection();
    void AddStep(TweenId sequence, TweenId child, bool join);

    Slot& At(std::uint32_t index) { return chunks_[index >> kChunkShift][index & kChunkMask]; }
    const Slot& At(std::uint32_t index) const {
        return chunks_[index >> kChunkShift][index & kChunkMask];
    }

    // Slots live in fixed chunks: growing never moves an existing slot, so a slot stays where it
    // is while its own callback runs. Slots are reused only outside user callbacks.
    static constexpr std::uint32_t kChunkShift = 6;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkShift;
    static constexpr std::uint32_t kChunkMask = kChunkSize - 1;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::uint32_t slotCount_ = 0;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> pendingRelease_;
    std::vector<TweenId> order_;     // top-level items advanced by Update, creation order
    std::vector<TweenId> incoming_;  // created since the last Update began
    std::size_t count_ = 0;
    int busy_ = 0;  // depth of sections that may run user code
    bool updating_ = false;
    bool orderDirty_ = false;
};

}  // namespace ps
