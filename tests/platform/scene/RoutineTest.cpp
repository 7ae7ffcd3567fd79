/*
 * Checks when coroutines started on a component resume, relative to the late tick and to frame
 * numbers, and what ends them. Runner's routines append to its log, some with the frame number,
 * and its late tick does too, so the order of the strings shows the order within a frame.
 * StartRoutine runs a routine up to its first wait, and world.Step then drives the rest.
 */
#include <gtest/gtest.h>

#include "platform/scene/Routine.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

class Runner : public Component {
public:
    std::vector<std::string> log;
    Routine WaitGame(double s) {
        log.push_back("start");
        co_await WaitSeconds(s);
        log.push_back("game");
    }
    Routine WaitReal(double s) {
        co_await WaitRealSeconds(s);
        log.push_back("real");
    }
    // Waits before each entry, so n frames must pass before the routine ends.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            log.push_back("frame" + std::to_string(engine().time().frameCount()));
        }
    }
    Routine EndOfFrameThenNext() {
        co_await EndOfFrame();
        log.push_back("eof" + std::to_string(engine().time().frameCount()));
        co_await NextFrame();
        log.push_back("next" + std::to_string(engine().time().frameCount()));
    }
    // Takes a pointer because the handle does not exist until StartRoutine returns. The first wait
    // is needed: without it, *self would be read before the caller has assigned it.
    Routine StopsItself(RoutineHandle* self) {
        co_await NextFrame();
        StopRoutine(*self);
        log.push_back("after-stop");  // runs: the routine ends at its next wait
        co_await NextFrame();
        log.push_back("never");
    }
    void onLateTick() override { log.push_back("late"); }
};

class RoutineTest : public testing::Test {
protected:
    test::TestWorld world;
    // Declared after world, since members are initialized in order and this one uses it.
    Runner& runner = world.Add<Runner>("R");
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNextFrameResumesAfterTicks) {
    world.Step();  // begin
    runner.log.clear();
    runner.StartRoutine(runner.Frames(2));
    world.Step(3);
    // Frame 1 was the warm-up. The two waits end in frames 2 and 3, before the late tick, and
    // frame 4 leaves only "late".
    EXPECT_EQ(runner.log, (std::vector<std::string>{"frame2", "late", "frame3", "late", "late"}));
}

TEST_F(RoutineTest, GameSecondsStopWithTimeScaleZeroRealSecondsDoNot) {
    runner.StartRoutine(runner.WaitGame(1.0));
    runner.StartRoutine(runner.WaitReal(1.0));
    world.engine().time().SetTimeScale(0.0f);
    world.StepSeconds(2.0);
    EXPECT_EQ(std::count(runner.log.begin(), runner.log.end(), "real"), 1);
    EXPECT_EQ(std::count(runner.log.begin(), runner.log.end(), "game"), 0);
    world.engine().time().SetTimeScale(1.0f);
    // 59 frames of 1/60 s are about 0.983 s, just short. The two seconds at scale zero must not
    // have counted.
    world.Step(59);
    EXPECT_EQ(std::count(runner.log.begin(), runner.log.end(), "game"), 0);
    world.Step(1);  // exactly 60 frames of 1/60 s
    EXPECT_EQ(std::count(runner.log.begin(), runner.log.end(), "game"), 1);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateTickOfTheSameFrame) {
    world.Step();
    runner.log.clear();
    runner.StartRoutine(runner.EndOfFrameThenNext());
    world.Step(2);
    // A NextFrame awaited at the end of frame 2 resumes in frame 3, not again in frame 2.
    EXPECT_EQ(runner.log, (std::vector<std::string>{"late", "eof2", "next3", "late"}));
}

TEST_F(RoutineTest, DeactivationEndsRoutinesButDisablingDoesNot) {
    auto handle = runner.StartRoutine(runner.Frames(100));
    runner.SetEnabled(false);
    world.Step(2);
    EXPECT_TRUE(handle.IsRunning());
    runner.object().SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    runner.object().SetActive(true);
    world.Step(2);
    // Disabled, the runner adds no "late" lines, and reactivation does not revive the routine.
    EXPECT_EQ(runner.log.size(), 2u);  // only the two frames before deactivation
}

TEST_F(RoutineTest, StopByHandleAndStopFromInside) {
    auto h = runner.StartRoutine(runner.Frames(10));
    world.Step();
    runner.StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    RoutineHandle self;
    self = runner.StartRoutine(runner.StopsItself(&self));
    runner.log.clear();
    world.Step(3);
    EXPECT_EQ(std::count(runner.log.begin(), runner.log.end(), "after-stop"), 1);
    EXPECT_EQ(std::count(runner.log.begin(), runner.log.end(), "never"), 0);
    EXPECT_EQ(world.engine().routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAndStartOnInactiveObjectIsRefused) {
    auto h = runner.StartRoutine(runner.Frames(10));
    world.engine().Destroy(runner.object());
    world.Step();
    // The runner is gone by now, but its handle can still be asked.
    EXPECT_FALSE(h.IsRunning());

    auto& sleeper = world.Add<Runner>("S");
    sleeper.object().SetActive(false);
    EXPECT_FALSE(sleeper.StartRoutine(sleeper.Frames(1)).IsRunning());
}

}  // namespace
