/*
 * Tests operations that a component schedules by name to run after a delay in game time. The
 * fixture's Recorder writes a line to the shared Journal when its operation runs, and the tests
 * step the world frame by frame and count those lines. The Journal outlives a single test, so it
 * is cleared during setup.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Journal;
using ps::test::Recorder;

namespace {

class DelayedCallTest : public testing::Test {
protected:
    void SetUp() override {
        Journal::Shared().Clear();
        recorder.label = std::string("r");  // a plain literal trips a false GCC 12 -O3 warning
        world.Step();
        Journal::Shared().Clear();
    }
    long Pings() const {
        const auto& l = Journal::Shared().lines;
        return std::count(l.begin(), l.end(), "r.ping");
    }
    // Members are initialised in the order declared, so this registers Recorder before the world
    // and the component are made. Keep it above them.
    bool registered = (Recorder::Register(), true);
    test::TestWorld world;
    Recorder& recorder = world.Add<Recorder>("R");
};

TEST_F(DelayedCallTest, RunsAfterGameSecondsAndCancelsByName) {
    recorder.Invoke("Ping", 1.0);
    recorder.Invoke("Ping", 2.0);
    EXPECT_TRUE(recorder.IsInvoking("Ping"));
    // Sixty frames make one second: after 59 nothing has run, and the next one reaches the delay
    // of 1.0.
    world.Step(59);
    EXPECT_EQ(Pings(), 0);
    world.Step(1);
    EXPECT_EQ(Pings(), 1);
    // The call due at 2.0 is still pending and is dropped here.
    recorder.CancelInvoke("Ping");
    EXPECT_FALSE(recorder.IsInvoking("Ping"));
    world.StepSeconds(3);
    EXPECT_EQ(Pings(), 1);
}

TEST_F(DelayedCallTest, FreezesWithTimeScaleSurvivesDeactivationAndDiesWithTheComponent) {
    recorder.Invoke("Ping", 0.5);
    world.engine().time().SetTimeScale(0.0f);
    world.StepSeconds(2);
    EXPECT_EQ(Pings(), 0);
    world.engine().time().SetTimeScale(1.0f);
    recorder.object().SetActive(false);
    world.StepSeconds(1);
    EXPECT_EQ(Pings(), 1);  // pending calls run while the object is inactive

    recorder.object().SetActive(true);
    recorder.Invoke("Ping", 0.5);
    world.engine().Destroy(recorder);
    world.StepSeconds(1);
    EXPECT_EQ(Pings(), 1);
}

TEST_F(DelayedCallTest, UnknownOperationIsRefused) {
    recorder.Invoke("NoSuchThing", 0.1);
    EXPECT_FALSE(recorder.IsInvoking("NoSuchThing"));
}

TEST_F(DelayedCallTest, ZeroDelayRunsInTheNextFrame) {
    recorder.Invoke("Ping", 0.0);
    EXPECT_EQ(Pings(), 0);
    world.Step();
    EXPECT_EQ(Pings(), 1);
}

}  // namespace
