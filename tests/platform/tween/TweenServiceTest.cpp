/*
 * Drives the tween service directly with hand-picked time steps, without an engine or a scene.
 * Tweens read their value through a getter and write it through a setter, and sequences take
 * tweens over and place them on a timeline of their own. An update takes a game delta and a real
 * delta, and each top-level item follows one of the two. The tests pin down start and end values,
 * the order of callbacks, what killing does with and without completing, and what happens when
 * callbacks or setters change the service during an update. Handles outlive their tweens, so stale
 * ones are checked as well.
 */
#include "platform/tween/TweenService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ps {
namespace {

// A float the tweens drive, and a log of what happened, in order.
class TweenServiceTest : public ::testing::Test {
protected:
    // The getter and setter hold a reference to the value, so it must outlive the tween. The
    // returned handle lets a test chain its settings.
    TweenHandle TweenValue(float& value, float end, float duration) {
        return tweens.TweenFloat([&value] { return value; }, [&value](float v) { value = v; },
                                 end, duration);
    }
    // Passes the same delta as game and real time. Tests that need the two to differ call Update
    // themselves.
    void Step(float seconds) { tweens.Update(seconds, seconds); }

    TweenService tweens;
    std::vector<std::string> log;
};

TEST_F(TweenServiceTest, LinearAndCurvedHalfTimeThenExactEnd) {
    float linear = 0.0f;
    float quad = 0.0f;
    int done = 0;
    TweenValue(linear, 10.0f, 1.0f).OnComplete([&] { ++done; });
    TweenValue(quad, 10.0f, 1.0f).SetEase(Ease::InQuad);
    EXPECT_EQ(tweens.Count(), 2u);

    // At half time the quadratic curve stands at 0.5 * 0.5 = 0.25, which is 2.5 of 10.
    Step(0.5f);
    EXPECT_FLOAT_EQ(linear, 5.0f);
    EXPECT_FLOAT_EQ(quad, 2.5f);
    EXPECT_EQ(done, 0);

    Step(0.75f);  // overshoot lands exactly on the end value
    EXPECT_EQ(linear, 10.0f);
    EXPECT_EQ(quad, 10.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenServiceTest, EveryEaseEndsExactlyOnTheEndValue) {
    // 0.1 and 0.7 have no exact float form, so adding a rounded difference to the start could miss
    // the end by a bit. The exact comparison below demands the end value itself.
    std::vector<float> values(kEaseCount, 0.1f);
    for (int i = 0; i < kEaseCount; ++i) {
        TweenValue(values[i], 0.7f, 0.3f).SetEase(static_cast<Ease>(i));
    }
    // 20 frames of 1/60 s make about 0.33 s, enough to pass the 0.3 s duration.
    for (int frame = 0; frame < 20; ++frame) Step(1.0f / 60.0f);
    for (int i = 0; i < kEaseCount; ++i) {
        EXPECT_EQ(values[i], 0.7f) << EaseName(static_cast<Ease>(i));
    }
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenServiceTest, StartValueIsReadAfterTheDelayNotAtCreation) {
    Vec3 position(0.0f);
    tweens
        .TweenVec3([&] { return position; }, [&](const Vec3& v) { position = v; },
                   Vec3(10.0f, 0.0f, 0.0f), 1.0f)
        .SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(position, Vec3(0.0f));  // still waiting
    position = Vec3(4.0f, 2.0f, 0.0f);  // moved by someone else before the tween starts
    Step(0.25f);                        // delay over: start read here, no time left to move
    EXPECT_EQ(position, Vec3(4.0f, 2.0f, 0.0f));
    // Half of the way from (4, 2) to (10, 0) is (7, 1). Had the start been read at creation, x
    // would be 5 here.
    Step(0.5f);
    EXPECT_FLOAT_EQ(position.x, 7.0f);
    EXPECT_FLOAT_EQ(position.y, 1.0f);
}

TEST_F(TweenServiceTest, CompletionsComeInTimeThenCreationOrder) {
    float a = 0, b = 0, c = 0;
    TweenValue(a, 1.0f, 0.5f).OnComplete([&] { log.push_back("a"); });
    TweenValue(b, 1.0f, 0.25f).OnComplete([&] { log.push_back("b"); });
    TweenValue(c, 1.0f, 0.5f).OnComplete([&] { log.push_back("c"); });
    // b ends in this step. a and c both end in the next one, where the order of creation decides.
    Step(0.25f);
    Step(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(TweenServiceTest, GameDeltaZeroFreezesOnlyGameTimeItems) {
    float game = 0.0f, real = 0.0f, sequenced = 0.0f;
    TweenValue(game, 1.0f, 1.0f);
    TweenValue(real, 1.0f, 1.0f).SetRealTime(true);
    // The setting on the sequence decides for the tween inside it, which is not marked as real
    // time itself.
    tweens.CreateSequence().Append(TweenValue(sequenced, 1.0f, 1.0f)).SetRealTime(true);

    tweens.Update(0.0f, 0.5f);  // paused game
    EXPECT_EQ(game, 0.0f);
    EXPECT_FLOAT_EQ(real, 0.5f);
    EXPECT_FLOAT_EQ(sequenced, 0.5f);

    // With the deltas the other way round only the game-time tween moves, and the real-time one
    // keeps its 0.5.
    tweens.Update(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(game, 0.5f);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(TweenServiceTest, KillTargetWithoutCompletingLeavesValuesAndSkipsCallbacks) {
    // The owners serve only as addresses to match against; their values play no part.
    int ownerA = 0, ownerB = 0;
    float a1 = 0, a2 = 0, b = 0;
    TweenValue(a1, 1.0f, 1.0f).SetTarget(&ownerA).OnComplete([&] { log.push_back("a1"); });
    TweenValue(a2, 1.0f, 1.0f).SetTarget(&ownerA).OnComplete([&] { log.push_back("a2"); });
    TweenValue(b, 1.0f, 1.0f).SetTarget(&ownerB);
    Step(0.5f);

    EXPECT_EQ(tweens.KillTarget(&ownerA), 2u);
    // A null target matches nothing, so it can't be used to sweep up tweens.
    EXPECT_EQ(tweens.KillTarget(nullptr), 0u);
    // The killed tweens stay at the 0.5 they had reached, while b goes on to 0.75.
    Step(0.25f);
    EXPECT_FLOAT_EQ(a1, 0.5f);
    EXPECT_FLOAT_EQ(a2, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.75f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tweens.Count(), 1u);
}

TEST_F(TweenServiceTest, KillTargetCompletingJumpsToEndsAndCallsBack) {
    int owner = 0;
    float a = 0, inSequence = 0, other = 0;
    TweenValue(a, 3.0f, 1.0f).SetTarget(&owner).OnComplete([&] { log.push_back("a"); });
    TweenHandle child = TweenValue(inSequence, 2.0f, 1.0f).SetTarget(&owner);
    child.OnComplete([&] { log.push_back("child"); });
    SequenceHandle seq = tweens.CreateSequence().Append(child).Append(TweenValue(other, 1.0f, 1.0f));
    seq.OnComplete([&] { log.push_back("sequence"); });
    Step(0.5f);

    // The count includes the child inside the sequence. The sequence itself has no target and is
    // not counted.
    EXPECT_EQ(tweens.KillTarget(&owner, true), 2u);
    EXPECT_EQ(a, 3.0f);
    EXPECT_EQ(inSequence, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "child"}));
    // The sequence goes on without its killed child: the next tween starts at 1 s.
    EXPECT_TRUE(seq.IsActive());
    // The sequence stands at 1.5 s. The killed child's slot from 0 to 1 s is kept, so the second
    // tween is half done.
    Step(1.0f);
    EXPECT_FLOAT_EQ(other, 0.5f);
    Step(0.5f);
    EXPECT_EQ(log.back(), "sequence");
}

TEST_F(TweenServiceTest, SequenceLaysOutAppendJoinIntervalAndCallback) {
    float first = 0, second = 0, joined = 0;
    SequenceHandle seq = tweens.CreateSequence();
    // The timeline is first from 0 to 1 s, the interval up to 1.5 s, the callback at 1.5 s, and
    // second from 1.5 to 2.5 s. Join starts joined together with second, so it runs from 1.5 to
    // 2.0 s.
    seq.Append(TweenValue(first, 1.0f, 1.0f))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("callback"); })
        .Append(TweenValue(second, 2.0f, 1.0f))
        .Join(TweenValue(joined, 4.0f, 0.5f))
        .OnComplete([&] { log.push_back("done"); });
    EXPECT_EQ(tweens.Count(), 1u);  // the children belong to the sequence

    Step(1.0f);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 0.0f);
    Step(0.25f);  // inside the interval
    EXPECT_TRUE(log.empty());
    Step(0.25f);  // 1.5 s: callback, second and joined start from their current values
    EXPECT_EQ(log, (std::vector<std::string>{"callback"}));
    // At 1.75 s second has done a quarter of its way to 2, and joined half of its way to 4.
    Step(0.25f);
    EXPECT_FLOAT_EQ(second, 0.5f);
    EXPECT_FLOAT_EQ(joined, 2.0f);
    Step(0.25f);  // 2.0 s: joined ends, sequence runs on
    EXPECT_EQ(joined, 4.0f);
    EXPECT_TRUE(seq.IsActive());
    Step(0.5f);  // 2.5 s
    EXPECT_EQ(second, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenServiceTest, KillingASequenceCompletingRunsTheRestInOrder) {
    float first = 0, second = 0;
    SequenceHandle seq = tweens.CreateSequence();
    seq.Append(TweenValue(first, 1.0f, 1.0f).OnComplete([&] { log.push_back("first"); }))
        .AppendCallback([&] { log.push_back("callback"); })
        .Append(TweenValue(second, 2.0f, 1.0f).OnComplete([&] { log.push_back("second"); }))
        .OnComplete([&] { log.push_back("sequence"); });
    Step(0.5f);
    // Completing from 0.5 s plays out the remaining timeline at once, including the callback and
    // the tween that had not started. Each completion is logged once, in timeline order.
    EXPECT_TRUE(seq.Kill(true));
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "callback", "second", "sequence"}));
    // The sequence is already gone, so a second kill reports false and runs nothing again.
    EXPECT_FALSE(seq.Kill(true));
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenServiceTest, SequenceCallbackThatKillsItsSequenceStopsTheRest) {
    float first = 0, after = 0;
    SequenceHandle seq = tweens.CreateSequence();
    // Join on an empty sequence places the tween at time 0.
    seq.Join(TweenValue(first, 1.0f, 1.0f))
        .AppendCallback([&] { seq.Kill(); })
        .Append(TweenValue(after, 1.0f, 1.0f))
        .OnComplete([&] { log.push_back("sequence"); });
    // The callback comes due at the end of the first tween and kills the sequence from within its
    // own update. The kill is not a completing one, so neither the next tween nor the sequence's
    // completion may run.
    Step(1.0f);
    EXPECT_EQ(first, 1.0f);
    EXPECT_FALSE(seq.IsActive());
    Step(0.5f);
    EXPECT_EQ(after, 0.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenServiceTest, SetterThatKillsItsOwnTweenIsNeverCalledAgain) {
    float value = 0.0f;
    int calls = 0;
    // Declared before it is assigned because the setter captures it by reference and uses it to
    // kill the tween it belongs to.
    TweenHandle self;
    self = tweens.TweenFloat([] { return 0.0f; },
                             [&](float v) {
                                 value = v;
                                 ++calls;
                                 self.Kill();
                             },
                             1.0f, 1.0f);
    self.OnComplete([&] { log.push_back("complete"); });
    Step(0.25f);
    // A second step would call the setter again if the kill had not taken effect.
    Step(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenServiceTest, CallbacksMayKillLaterTweensAndStartNewOnes) {
    float a = 0, b = 0, started = 0;
    TweenHandle later;
    TweenValue(a, 1.0f, 0.25f).OnComplete([&] {
        later.Kill();                       // later in this same update: must not move
        TweenValue(started, 1.0f, 0.5f);    // first advances on the next update
        log.push_back("a");
    });
    later = TweenValue(b, 1.0f, 1.0f);
    // The first tween finishes here, and its callback runs before the later tween has had its
    // turn. The count of one below is the tween started in the callback.
    Step(0.25f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(started, 0.0f);
    EXPECT_EQ(tweens.Count(), 1u);
    // 0.25 s of the new tween's 0.5 s gives 0.5, so the step in which it was created did not count
    // towards it.
    Step(0.25f);
    EXPECT_FLOAT_EQ(started, 0.5f);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(TweenServiceTest, HandleOfAFinishedTweenIsHarmlessEvenWhenItsSlotIsReused) {
    float old = 0, fresh = 0;
    TweenHandle stale = TweenValue(old, 1.0f, 0.0f);
    Step(0.0f);  // zero duration: done on the next update
    EXPECT_EQ(old, 1.0f);
    EXPECT_FALSE(stale.IsActive());

    TweenHandle reuse = TweenValue(fresh, 1.0f, 1.0f);  // takes the freed slot
    // Both handles carry the same slot index, so the index alone can't tell the old tween from the
    // new one.
    EXPECT_EQ(reuse.Id().index, stale.Id().index);
    // Each setter on the stale handle must do nothing. A leak into the new tween would show as a
    // delay, a curve or a target in the checks below.
    stale.SetEase(Ease::InQuad).SetDelay(5.0f).SetRealTime(true).SetTarget(&old).OnComplete(
        [&] { log.push_back("stale"); });
    EXPECT_FALSE(stale.Kill(true));
    // Zero shows that the target set through the stale handle never reached the tween now in the
    // slot.
    EXPECT_EQ(tweens.KillTarget(&old), 0u);
    Step(0.5f);
    EXPECT_FLOAT_EQ(fresh, 0.5f);  // linear, no delay: untouched by the stale handle
    EXPECT_TRUE(reuse.IsActive());
    // A default-constructed handle refers to no tween and can be queried and killed without
    // effect.
    EXPECT_FALSE(TweenHandle().IsActive());
    EXPECT_FALSE(TweenHandle().Kill());
}

TEST_F(TweenServiceTest, BadDurationsAreTakenAsZero) {
    float nan = 0, negative = 0;
    TweenValue(nan, 2.0f, std::nanf(""));
    TweenValue(negative, 3.0f, -1.0f).SetDelay(-2.0f);
    // An update with no time at all is enough, since the NaN duration and the negative duration
    // and delay each count as zero.
    tweens.Update(0.0f, 0.0f);
    EXPECT_EQ(nan, 2.0f);
    EXPECT_EQ(negative, 3.0f);
    EXPECT_EQ(tweens.Count(), 0u);
    EXPECT_FALSE(TweenValue(nan, std::nanf(""), 1.0f).IsActive());  // nowhere to go
}

TEST_F(TweenServiceTest, KillAllCompletingSparesTweensItsCallbacksCreate) {
    float a = 0, b = 0, created = 0;
    TweenValue(a, 1.0f, 1.0f).OnComplete([&] { TweenValue(created, 5.0f, 1.0f); });
    tweens.CreateSequence().Append(TweenValue(b, 2.0f, 1.0f));
    // Counts the lone tween and the sequence, not the tween inside the sequence.
    EXPECT_EQ(tweens.KillAll(true), 2u);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    // The one left is the tween made by the completion callback while the kill was running.
    EXPECT_EQ(tweens.Count(), 1u);
    // Half of 5 is 2.5, so the surviving tween runs normally from the next update.
    Step(0.5f);
    EXPECT_FLOAT_EQ(created, 2.5f);
    EXPECT_EQ(tweens.KillAll(), 1u);
    EXPECT_EQ(tweens.Count(), 0u);
}

}  // namespace
}  // namespace ps
