/*
 * Drives an Animator through small JSON controllers and checks which state it is in, what it
 * reports and what pose it shows. Controller() wraps a test's states in shared parameters, parts
 * and clips, ParseController turns the text into an asset, and the test then sets parameters and
 * calls Update with chosen time steps. The results show the order inside one Update: transitions
 * are tested first, against the time left by the previous call, and then time advances and events
 * fire. Expected values depend on that order, so another step length can shift the update in which
 * a state changes.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimatorTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

namespace ps {
namespace {

using test::ParseController;
using test::RecordingListener;
using Log = std::vector<std::string>;

// Parameters and clips shared by the controllers below; each test adds its own states.
std::string Controller(std::string_view statesAndAnyState, std::string_view defaultState = "a") {
    // The JSON's own braces are doubled because fmt reads single ones as placeholders; the two
    // bare pairs near the end take the states and the default state. Inserted text is not scanned
    // again, so the tests write ordinary braces. It must not end in a comma, since the template
    // adds one.
    return fmt::format(R"({{
      "parameters": [{{"name": "go", "type": "bool"}}, {{"name": "fire", "type": "trigger"}},
                     {{"name": "level", "type": "int"}},
                     {{"name": "rate", "type": "float", "default": 1}}],
      "parts": [{{"name": "body"}}, {{"name": "idle_part", "position": [0, 5, 0]}}],
      "clips": [
        {{"name": "at0", "length": 1, "loop": true,
          "tracks": {{"body": {{"position": [{{"time": 0, "value": [0, 0, 0]}}],
                                "rotation": [{{"time": 0, "value": [0, 0, 0]}}]}}}}}},
        {{"name": "at2", "length": 1, "loop": true,
          "tracks": {{"body": {{"position": [{{"time": 0, "value": [2, 0, 0]}}],
                                "rotation": [{{"time": 0, "value": [0, 90, 0]}}]}}}}}},
        {{"name": "atMinus2", "length": 1, "loop": true,
          "tracks": {{"body": {{"position": [{{"time": 0, "value": [-2, 0, 0]}}]}}}}}},
        {{"name": "ticking", "length": 1, "loop": true,
          "events": [{{"time": 0.5, "op": "Mid"}}, {{"time": 0, "op": "Start"}}]}},
        {{"name": "once", "length": 1, "events": [{{"time": 0.5, "op": "Hit"}}]}}
      ],
      {},
      "defaultState": "{}"
    }})",
                       statesAndAnyState, defaultState);
}

TEST(Animator, TriggerIsConsumedOnlyByTheTransitionThatFires) {
    Animator anim(ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "at0",
         "transitions": [{"target": "b", "conditions": [{"param": "fire", "mode": "if"}]}]},
        {"name": "b", "clip": "at2",
         "transitions": [{"target": "a", "conditions": [{"param": "fire", "mode": "if"},
                                                        {"param": "go", "mode": "if"}]}]}
      ])")));
    anim.SetTrigger("fire");
    anim.Update(0.1f);
    EXPECT_EQ(anim.CurrentStateName(), "b");
    EXPECT_FALSE(anim.GetBool("fire"));
    anim.Update(0.1f);
    EXPECT_EQ(anim.CurrentStateName(), "b");

    // b -> a needs "go" too: the trigger waits, set, until a transition uses it.
    anim.SetTrigger("fire");
    // Two updates, so that a trigger cleared at the end of an update, used or not, would show.
    anim.Update(0.1f);
    anim.Update(0.1f);
    EXPECT_EQ(anim.CurrentStateName(), "b");
    EXPECT_TRUE(anim.GetBool("fire"));
    anim.SetBool("go", true);
    anim.Update(0.1f);
    EXPECT_EQ(anim.CurrentStateName(), "a");
    EXPECT_FALSE(anim.GetBool("fire"));

    // State a leaves on "fire" alone, so staying here shows that ResetTrigger cleared it before
    // the update looked.
    anim.SetTrigger("fire");
    anim.ResetTrigger("fire");
    anim.Update(0.1f);
    EXPECT_EQ(anim.CurrentStateName(), "a");
}

TEST(Animator, ExitTimeOnAOneShotStateWaitsForTheNormalisedTime) {
    Animator anim(ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "once",
         "transitions": [{"target": "b", "hasExitTime": true, "exitTime": 0.75}]},
        {"name": "b", "clip": "once",
         "transitions": [{"target": "a", "hasExitTime": true, "exitTime": 0.5,
                          "conditions": [{"param": "go", "mode": "if"}]}]}
      ])")));
    // The clips last 1 s, so seconds equal normalised time. The third update tests the exit at 0.5
    // and then advances to 0.75, which is why "a" still holds after it.
    for (int i = 0; i < 3; ++i) {
        anim.Update(0.25f);
        EXPECT_EQ(anim.CurrentStateName(), "a") << "update " << i;
    }
    EXPECT_FLOAT_EQ(anim.NormalizedTime(), 0.75f);
    anim.Update(0.25f);  // sees 0.75 reached
    EXPECT_EQ(anim.CurrentStateName(), "b");

    // Past its exit time a one-shot state leaves as soon as the conditions hold.
    anim.Update(2.0f);
    anim.Update(2.0f);
    // The time is far beyond 0.5, yet with "go" off the exit time alone does not let b leave.
    EXPECT_EQ(anim.CurrentStateName(), "b");
    anim.SetBool("go", true);
    anim.Update(0.01f);
    EXPECT_EQ(anim.CurrentStateName(), "a");
}

// Unlike a one-shot state, a looping state does not treat a passed exit time as reached for good:
// the transition needs an advance that crosses the point again.
TEST(Animator, ExitTimeOnALoopingStateWaitsForTheNextPassOfThatPoint) {
    Animator anim(ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "at0",
         "transitions": [{"target": "b", "hasExitTime": true, "exitTime": 0.5,
                          "conditions": [{"param": "go", "mode": "if"}]}]},
        {"name": "b", "clip": "at2"}
      ])")));
    for (int i = 0; i < 3; ++i) anim.Update(0.25f);  // 0.75: the 0.5 point went by with go off
    anim.SetBool("go", true);
    // These advances end at 1.0, 1.25 and 1.5. The last one reaches the point, but its transition
    // test ran before the advance, so the switch comes one update later.
    for (int i = 0; i < 3; ++i) {
        anim.Update(0.25f);
        EXPECT_EQ(anim.CurrentStateName(), "a") << "at " << anim.NormalizedTime();
    }
    anim.Update(0.25f);  // the last advance crossed 1.5
    EXPECT_EQ(anim.CurrentStateName(), "b");
}

TEST(Animator, AnyStateTransitionsComeFirstAndSkipTheCurrentStateUnlessAllowed) {
    const auto asset = ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "at0",
         "transitions": [{"target": "b", "conditions": [{"param": "go", "mode": "if"}]}]},
        {"name": "b", "clip": "at2"},
        {"name": "c", "clip": "at2"},
        {"name": "d", "clip": "at2"}
      ],
      "anyState": [
        {"target": "c", "conditions": [{"param": "go", "mode": "if"}]},
        {"target": "d", "conditions": [{"param": "level", "mode": "greater", "threshold": 0}],
         "canTransitionToSelf": true}
      ])"));
    Animator anim(asset);
    RecordingListener listener;
    anim.SetListener(&listener);
    anim.SetBool("go", true);
    anim.Update(0.1f);
    // With "go" on, both a -> b and the any-state transition to c hold; the log has no "enter:b",
    // so any-state wins. The first update also reports the default state before leaving it.
    EXPECT_EQ(listener.Take(), (Log{"enter:a", "enter:c"}));
    anim.Update(0.1f);
    anim.Update(0.1f);
    EXPECT_TRUE(listener.Take().empty()) << "c must not re-enter itself";

    // Turning "go" off leaves d's condition, 1 > 0, as the one that holds. It holds on both
    // updates and d may target itself, so d is entered twice.
    anim.SetBool("go", false);
    anim.SetInteger("level", 1);
    anim.Update(0.1f);
    anim.Update(0.1f);
    EXPECT_EQ(listener.Take(), (Log{"enter:d", "enter:d"}));
    EXPECT_FLOAT_EQ(anim.NormalizedTime(), 0.1f);  // restarted by the re-entry
}

// A step reports the events after its start time up to and including its end time, so neighbouring
// steps neither miss nor repeat one. Entering a state also counts time 0.
TEST(Animator, EventsFireOncePerCrossingAcrossWrapsAndLongSteps) {
    Animator anim(ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "ticking",
         "transitions": [{"target": "b", "conditions": [{"param": "go", "mode": "if"}]}]},
        {"name": "b", "clip": "once"}
      ])")));
    RecordingListener listener;
    anim.SetListener(&listener);

    anim.Update(0.25f);  // entering: the event at time 0 fires
    EXPECT_EQ(listener.Take(), (Log{"enter:a", "event:Start"}));
    anim.Update(0.25f);  // reaches 0.5 exactly
    EXPECT_EQ(listener.Take(), (Log{"event:Mid"}));
    anim.Update(0.25f);
    EXPECT_TRUE(listener.Take().empty());
    anim.Update(0.5f);  // 0.75 -> 1.25: wraps past the start
    EXPECT_EQ(listener.Take(), (Log{"event:Start"}));
    anim.Update(0.5f);  // 1.25 -> 1.75
    EXPECT_EQ(listener.Take(), (Log{"event:Mid"}));
    anim.Update(0.5f);  // 1.75 -> 2.25
    EXPECT_EQ(listener.Take(), (Log{"event:Start"}));
    anim.Update(0.75f);  // 2.25 -> 3.0: Mid, then the next loop's Start at 3.0
    EXPECT_EQ(listener.Take(), (Log{"event:Mid", "event:Start"}));
    // From 3.0 to 8.0 each event is passed five times. The report follows clip time, Start before
    // Mid, though Mid at 3.5 is passed first and is also listed first in the JSON.
    anim.Update(5.0f);  // a hitch spanning whole loops reports each event once
    EXPECT_EQ(listener.Take(), (Log{"event:Start", "event:Mid"}));

    // A one-shot clip: a long step over its event fires it once, then never again.
    anim.SetBool("go", true);
    anim.Update(0.1f);
    EXPECT_EQ(listener.Take(), (Log{"enter:b"}));
    // 0.1 -> 3.1 passes 0.5 once; a clip without "loop" has no later pass, so the second long step
    // adds nothing.
    anim.Update(3.0f);
    anim.Update(3.0f);
    EXPECT_EQ(listener.Take(), (Log{"event:Hit"}));
}

TEST(Animator, StateEntriesReportBehaviourNames) {
    Animator anim(ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "at0", "behaviours": ["Greeter"],
         "transitions": [{"target": "b", "conditions": [{"param": "go", "mode": "if"}]}]},
        {"name": "b", "clip": "ticking", "behaviours": ["First", "Second"]}
      ])")));
    RecordingListener listener;
    anim.SetListener(&listener);
    anim.Update(0.1f);
    anim.SetBool("go", true);
    anim.Update(0.1f);
    // The entry comes before the new state's events at time 0.
    EXPECT_EQ(listener.Take(), (Log{"enter:a", "enter:b", "event:Start"}));
    ASSERT_EQ(listener.behaviours.size(), 2u);
    EXPECT_EQ(listener.behaviours[0], (Log{"Greeter"}));
    EXPECT_EQ(listener.behaviours[1], (Log{"First", "Second"}));

    // Reset brings back the default state and turns "go" off again but keeps the listener, which
    // hears of the entry into a once more.
    anim.Reset();
    EXPECT_EQ(anim.CurrentStateName(), "a");
    EXPECT_FALSE(anim.GetBool("go"));
    anim.Update(0.1f);
    EXPECT_EQ(listener.Take(), (Log{"enter:a"}));

    Animator copy = anim;  // a copied model does not report to the original's listener
    copy.SetBool("go", true);
    copy.Update(0.1f);
    EXPECT_EQ(copy.CurrentStateName(), "b");
    EXPECT_TRUE(listener.Take().empty());
}

// Yaw measured on the rotated +z direction: no rotation gives 0, and a turn that carries +z to +x
// gives atan2(1, 0), 90 degrees.
float YawDegrees(const Quat& q) {
    const Vec3 f = q * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// The clips hold "body" at constant places, x = 0 in a, 2 in b and -2 in c, so a blended x tells
// the fade weight directly. The fades a -> b and any state -> c last 1.0; b -> a has no duration
// and switches at once.
class AnimatorCrossFade : public ::testing::Test {
protected:
    Animator anim{ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "at0",
         "transitions": [{"target": "b", "conditions": [{"param": "go", "mode": "if"}],
                          "duration": 1.0}]},
        {"name": "b", "clip": "at2",
         "transitions": [{"target": "a", "conditions": [{"param": "go", "mode": "ifNot"}]}]},
        {"name": "c", "clip": "atMinus2"}
      ],
      "anyState": [{"target": "c", "conditions": [{"param": "fire", "mode": "if"}],
                    "duration": 1.0}])"))};
    const PartPose& Body() const { return anim.CurrentPose().parts[0]; }
};

TEST_F(AnimatorCrossFade, PoseAtHalfTheDurationIsHalfway) {
    anim.Update(0.1f);
    EXPECT_EQ(Body().position, Vec3(0.0f));
    anim.SetBool("go", true);
    // One update starts the fade and advances it by 0.5 of 1.0: x = 0 + 0.5 * (2 - 0) = 1, and the
    // yaw is half of 90. The target counts as the current state from the start of the fade.
    anim.Update(0.5f);
    EXPECT_TRUE(anim.IsInTransition());
    EXPECT_EQ(anim.CurrentStateName(), "b");
    EXPECT_NEAR(Body().position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(YawDegrees(Body().rotation), 45.0f, 1e-3f);
    // A part no clip drives keeps its rest pose.
    EXPECT_EQ(anim.CurrentPose().parts[1].position, Vec3(0, 5, 0));

    anim.Update(0.5f);
    EXPECT_FALSE(anim.IsInTransition());
    EXPECT_NEAR(Body().position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(YawDegrees(Body().rotation), 90.0f, 1e-3f);
}

TEST_F(AnimatorCrossFade, TheNewStatesOwnTransitionsWaitForTheFadeToEnd) {
    anim.SetBool("go", true);
    anim.Update(0.5f);
    anim.SetBool("go", false);  // b -> a holds now, but b is still fading in
    anim.Update(0.25f);
    anim.Update(0.25f);  // the fade completes during this update
    EXPECT_EQ(anim.CurrentStateName(), "b");
    EXPECT_FALSE(anim.IsInTransition());
    // The previous update began with the fade unfinished and so took none of b's transitions; this
    // is the first that can.
    anim.Update(0.01f);
    EXPECT_EQ(anim.CurrentStateName(), "a");
}

TEST_F(AnimatorCrossFade, InterruptionFadesOnFromTheBlendShownWithoutAPop) {
    anim.SetBool("go", true);
    anim.Update(0.5f);  // halfway to b: x = 1
    anim.SetTrigger("fire");
    // A zero step tests the transitions without advancing time, so the pose is read at the very
    // moment of the switch. An any-state transition may break into a fade, where the state's own
    // must wait.
    anim.Update(0.0f);
    EXPECT_EQ(anim.CurrentStateName(), "c");
    EXPECT_NEAR(Body().position.x, 1.0f, 1e-5f);
    // The new fade starts from the blend shown, x = 1, not from b's 2: 1 + 0.5 * (-2 - 1) = -0.5.
    anim.Update(0.5f);
    EXPECT_NEAR(Body().position.x, -0.5f, 1e-5f);  // halfway from 1 to -2
}

TEST(Animator, BadParameterUseIsIgnoredAndCallbackChangesApplyNextUpdate) {
    Animator anim(ParseController(Controller(R"(
      "states": [
        {"name": "a", "clip": "ticking", "speedParam": "rate",
         "transitions": [{"target": "b", "conditions": [{"param": "go", "mode": "if"},
                                                        {"param": "level", "mode": "equals",
                                                         "threshold": 3}]}]},
        {"name": "b", "clip": "at2"}
      ])")));
    // Unknown names, wrong types and non-finite floats change nothing (and only log).
    anim.SetBool("nope", true);
    anim.SetBool("nope", true);
    anim.SetFloat("go", 1.0f);
    anim.SetInteger(Animator::Id("nope"), 3);
    anim.SetFloat("rate", std::nanf(""));
    EXPECT_FALSE(anim.GetBool("nope"));
    EXPECT_EQ(anim.GetInteger("go"), 0);
    EXPECT_FLOAT_EQ(anim.GetFloat("rate"), 1.0f);

    // By id and by name are the same parameter.
    anim.SetInteger(Animator::Id("level"), 3);
    // "level" keeps 3 from here on, so a -> b waits for "go" alone.
    EXPECT_EQ(anim.GetInteger("level"), 3);

    // The speed parameter scales playback; a negative rate holds the state still.
    anim.SetFloat("rate", 2.0f);
    anim.Update(0.125f);
    EXPECT_FLOAT_EQ(anim.NormalizedTime(), 0.25f);
    anim.SetFloat("rate", -1.0f);
    anim.Update(0.125f);
    EXPECT_FLOAT_EQ(anim.NormalizedTime(), 0.25f);
    anim.SetFloat("rate", 2.0f);

    // Setting parameters from inside a callback is safe and is seen by the next Update.
    RecordingListener listener;
    listener.onEventHook = [&](std::string_view op) {
        if (op == "Mid") anim.SetBool("go", true);
    };
    // Attached after a was entered and Start had been passed, so neither is in the log.
    anim.SetListener(&listener);
    anim.Update(0.25f);  // 0.25 -> 0.75 normalised: Mid fires, go is set
    EXPECT_EQ(listener.Take(), (Log{"event:Mid"}));
    EXPECT_EQ(anim.CurrentStateName(), "a");
    anim.Update(0.01f);
    EXPECT_EQ(anim.CurrentStateName(), "b");
}

}  // namespace
}  // namespace ps
