/*
 * Checks calls scheduled by operation name with a delay in game seconds: when they run, in what
 * order, and what cancels them. Each test schedules on a component, steps the world by frames of
 * 1/60 s, then looks at what ran. Recorder writes to a journal shared by the whole process, so the
 * fixture clears it before each test, while Scheduler keeps its own list to show order within one
 * frame.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Journal;
using ps::test::Recorder;

namespace {

// Operations that note their name; Meddle also cancels and schedules while the frame's pass runs.
class Scheduler : public Component {
public:
    std::vector<std::string> ran;
    void A() { ran.push_back("A"); }
    void B() { ran.push_back("B"); }
    void C() { ran.push_back("C"); }
    void Meddle() {
        ran.push_back("Meddle");
        CancelInvoke("C");
        Invoke("A", 0.0);
    }
    // Invoke and CancelInvoke take names, so each method must be listed here under the name the
    // tests use.
    static void Reflect(TypeBuilder<Scheduler>& t) {
        t.Operation("A", &Scheduler::A);
        t.Operation("B", &Scheduler::B);
        t.Operation("C", &Scheduler::C);
        t.Operation("Meddle", &Scheduler::Meddle);
    }
};

class DelayedCallTest : public testing::Test {
protected:
    // The second Clear drops whatever the first frame recorded, so tests start from an empty
    // journal with the recorder already through one step.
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
    // exists and before one is added to it. The comma expression only supplies a value to store.
    bool registered = (Recorder::Register(), true);
    test::TestWorld world;
    Recorder& recorder = world.Add<Recorder>("R");
};

TEST_F(DelayedCallTest, RunsAfterGameSecondsAndCancelsByName) {
    recorder.Invoke("Ping", 1.0);
    recorder.Invoke("Ping", 2.0);
    EXPECT_TRUE(recorder.IsInvoking("Ping"));
    // 59 frames fall just short of one second; the 60th makes the first call due.
    world.Step(59);
    EXPECT_EQ(Pings(), 0);
    world.Step(1);
    EXPECT_EQ(Pings(), 1);
    // The call due at 2.0 is still waiting; stepping three more seconds proves it was dropped.
    recorder.CancelInvoke("Ping");
    EXPECT_FALSE(recorder.IsInvoking("Ping"));
    world.StepSeconds(3);
    EXPECT_EQ(Pings(), 1);
}

TEST_F(DelayedCallTest, FreezesWithTimeScaleSurvivesDeactivationAndDiesWithTheComponent) {
    recorder.Invoke("Ping", 0.5);
    world.engine().time().SetTimeScale(0.0f);
    // With a time scale of zero game time stands still, so the half-second delay never runs out.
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
    // A zero delay still does not run inside Invoke itself.
    EXPECT_EQ(Pings(), 0);
    world.Step();
    EXPECT_EQ(Pings(), 1);
}

TEST_F(DelayedCallTest, CallsDueInOneFrameRunEarliestFirstAndTiesInTheOrderMade) {
    TypeRegistry::Global().Register<Scheduler>("TestScheduler");
    auto& s = world.Add<Scheduler>("S");
    // All fall due within the next frame (1/60 s), made out of due order.
    s.Invoke("C", 0.010);
    s.Invoke("A", 0.005);
    s.Invoke("B", 0.005);
    s.Invoke("A", 0.0);
    s.Invoke("C", 0.0);
    world.Step();
    // By due time: A and C at 0.0, A and B at 0.005, then C at 0.010. Within each tie the call
    // made first runs first.
    EXPECT_THAT(s.ran, testing::ElementsAre("A", "C", "A", "B", "C"));
}

TEST_F(DelayedCallTest, ARunningCallCancelsWhatWaitsAndWhatItMakesWaitsForTheNextFrame) {
    TypeRegistry::Global().Register<Scheduler>("TestScheduler");
    auto& s = world.Add<Scheduler>("S");
    s.Invoke("Meddle", 0.0);
    s.Invoke("C", 0.005);
    s.Invoke("B", 0.010);
    world.Step();
    // Meddle runs first and cancels C, which was due later in the same frame. The A it schedules
    // with no delay is left for the next frame, so a call that keeps rescheduling itself cannot
    // hold up the current one.
    EXPECT_THAT(s.ran, testing::ElementsAre("Meddle", "B"));
    EXPECT_TRUE(s.IsInvoking("A"));
    world.Step();
    EXPECT_THAT(s.ran, testing::ElementsAre("Meddle", "B", "A"));
    // The cancelled C leaves nothing behind in the queue either.
    EXPECT_EQ(world.engine().delayedCalls().PendingCount(), 0u);
}

}  // namespace
