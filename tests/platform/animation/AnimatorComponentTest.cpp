/*
 * Runs AnimatorComponent in a stepped test world and checks the pose, states, clip events and
 * entry callbacks that result. The fixture registers components and behaviours under the names
 * used in the controller JSON, writes that JSON to the world's assets and builds a root with
 * Model/arm below it. The tests then set parameters and step frames, with the first step binding
 * the controller. Recorded entries and attack counts live in statics shared by all behaviour
 * instances, so they are cleared before use. A parameterized fixture covers broken assets, and the
 * last test plays the shipped fighter controller.
 */
#include <gtest/gtest.h>

#include "platform/animation/AnimStateBehaviour.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/AnimatorComponent.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ps;

namespace {

// One part "arm" sliding x 0 -> 1 over a one-second loop in "idle"; "go" switches to a 0.5 s
// one-shot "swing" that fires "OnHit" at 0.25 and returns to idle at its end.
constexpr const char* kController = R"({
  "parameters": [{"name": "go", "type": "bool"}, {"name": "power", "type": "float", "default": 2}],
  "parts": [{"name": "arm", "scale": [2, 2, 2]}],
  "clips": [
    {"name": "slide", "length": 1, "loop": true,
     "tracks": {"arm": {"position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}}},
    {"name": "swing", "length": 0.5,
     "tracks": {"arm": {"position": [{"time": 0, "value": [0, 5, 0]}]}},
     "events": [{"time": 0.25, "op": "OnHit"}]}
  ],
  "states": [
    {"name": "idle", "clip": "slide", "behaviours": ["EntryCounter", "NoSuchBehaviour"],
     "transitions": [{"target": "swing", "conditions": [{"param": "go", "mode": "if"}]}]},
    {"name": "swing", "clip": "swing", "behaviours": ["EntryCounter"],
     "transitions": [{"target": "idle", "hasExitTime": true, "exitTime": 1,
                      "conditions": [{"param": "go", "mode": "ifNot"}]}]}
  ],
  "defaultState": "idle"
})";

// The animator creates behaviours by registered name, so a test has no instance to ask. All
// instances write to this one list instead.
std::vector<std::string>& Entries() {
    static std::vector<std::string> entries;
    return entries;
}

class EntryCounter : public AnimStateBehaviour {
public:
    void onAnimStateEntered(AnimatorComponent& animator, const StateInfo& state) override {
        // The name is copied into the list because the entry is read long after the callback has
        // returned. Entries look like "Hero:idle".
        Entries().push_back(animator.object().name() + ":" + std::string(state.name));
    }
};

// Receives the clip event; can misbehave on purpose inside the animator's update.
class HitReceiver : public Component {
public:
    int hits = 0;
    bool disableAnimator = false;
    bool clearGo = false;

    // Runs inside the animator's own update, so both flags change the animator while it is
    // working. It needs an animator on the same object only when one of them is set.
    void OnHit() {
        ++hits;
        auto* animator = GetComponent<AnimatorComponent>();
        if (clearGo) animator->SetBool("go", false);
        if (disableAnimator) animator->SetEnabled(false);
    }
    // The operation name must equal the "op" of the clip event in kController, since that is how
    // the event finds this method.
    static void Reflect(TypeBuilder<HitReceiver>& t) { t.Operation("OnHit", &HitReceiver::OnHit); }
};

class AnimatorComponentTest : public testing::Test {
protected:
    void SetUp() override {
        // The registries are global and this runs before each test, so the same names are
        // registered repeatedly. It has to happen before a controller is bound, or the behaviour
        // names would be logged as unknown.
        RegisterAnimationTypes();
        TypeRegistry::Global().Register<HitReceiver>("HitReceiver");
        AnimStateBehaviours::Register<EntryCounter>("EntryCounter");
        Entries().clear();
        world.assets().Write("animation/Test.json", kController);
    }

    // Root "name" with the animator, and Model/arm below it.
    AnimatorComponent& MakeModel(const std::string& name, const std::string& path = "animation/Test.json") {
        SceneObject& root = world.Create(name);
        SceneObject& model = world.Create("Model", &root);
        world.Create("arm", &model);
        auto& animator = root.AddComponent<AnimatorComponent>();
        // The path is set after AddComponent, so binding cannot have happened there. Tests step
        // the world before they expect IsBound.
        animator.controller = path;
        return animator;
    }
    // Dereferences the lookup result, so it must not be called once the arm has been destroyed.
    static SceneObject& Arm(AnimatorComponent& a) { return *a.object().FindChild("Model/arm"); }

    test::TestWorld world;
};

TEST_F(AnimatorComponentTest, WritesThePoseToANestedPartEveryFrame) {
    auto& a = MakeModel("Hero");
    auto& b = MakeModel("Other");
    world.StepSeconds(0.5);
    ASSERT_TRUE(a.IsBound());
    // The JSON gives only the part name "arm", and the animator finds it below Model, not just
    // among the root's direct children.
    EXPECT_EQ(a.PartObject("arm"), &Arm(a));
    // Half a second into the one-second slide from 0 to 1 gives x = 0.5. The tolerance of 0.02
    // allows for one frame of 1/60 s.
    EXPECT_NEAR(Arm(a).localPosition().x, 0.5f, 0.02f);
    EXPECT_EQ(Arm(a).localScale(), Vec3(2.0f));  // undriven channel: the part's rest pose
    EXPECT_EQ(a.CurrentStateName(), "idle");
    EXPECT_NEAR(a.NormalizedTime(), 0.5f, 0.02f);
    // One parse per path: both animators share the asset.
    EXPECT_EQ(&a.animator()->Asset(), &b.animator()->Asset());
}

TEST_F(AnimatorComponentTest, SpeedMultipliesPlayback) {
    auto& a = MakeModel("Hero");
    a.speed = 2.0f;
    world.StepSeconds(0.25);
    // 0.25 s at double speed is half of the one-second clip. A frame now moves it by about 0.033,
    // hence the wider tolerance.
    EXPECT_NEAR(a.NormalizedTime(), 0.5f, 0.04f);
}

TEST_F(AnimatorComponentTest, ClipEventCallsTheOperationThroughTheFrame) {
    auto& a = MakeModel("Hero");
    auto& receiver = a.object().AddComponent<HitReceiver>();
    // Binds the controller first, so that "go" exists when it is set.
    world.Step();
    a.SetBool("go", true);
    // 0.2 s into the swing is short of its event at 0.25, so no hit yet. Another 0.1 s crosses it
    // once.
    world.StepSeconds(0.2);
    EXPECT_EQ(a.CurrentStateName(), "swing");
    EXPECT_EQ(receiver.hits, 0);
    EXPECT_EQ(Arm(a).localPosition().y, 5.0f);
    world.StepSeconds(0.1);
    EXPECT_EQ(receiver.hits, 1);
}

TEST_F(AnimatorComponentTest, EventWithoutAReceiverIsLoggedOncePerOperation) {
    test::CapturedLog log;
    auto& a = MakeModel("Hero");
    world.Step();
    a.SetBool("go", true);
    world.StepSeconds(0.3);
    a.SetBool("go", false);
    // Leaving the swing needs both "go" off and the clip at its end. With 0.3 s already played,
    // 0.5 s more takes it past the 0.5 s length.
    world.StepSeconds(0.5);  // back to idle
    a.SetBool("go", true);
    world.StepSeconds(0.3);  // second swing, second crossing
    EXPECT_EQ(log.Count("animation event 'OnHit'"), 1u) << log.Text();
}

TEST_F(AnimatorComponentTest, BehavioursAreCreatedByNameAndToldOfEntries) {
    test::CapturedLog log;
    auto& a = MakeModel("Hero");
    MakeModel("Other");  // same unknown name: still one message
    world.Step();
    a.SetBool("go", true);
    world.Step();
    // Starting in the default state counts as an entry. Only Hero had "go" set, so Other never
    // reports the swing.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hero:idle", "Other:idle", "Hero:swing"}));
    EXPECT_EQ(log.Count("unknown state behaviour 'NoSuchBehaviour'"), 1u) << log.Text();
}

TEST_F(AnimatorComponentTest, UpdatesInCreationOrderWhateverTheEnableOrder) {
    auto& first = MakeModel("First");
    MakeModel("Second");
    first.SetEnabled(false);
    first.SetEnabled(true);  // now enabled after Second
    // Both animators enter idle in this same step, so the order of the entries is the order in
    // which they were updated.
    world.Step();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"First:idle", "Second:idle"}));
}

TEST_F(AnimatorComponentTest, TimeScaleZeroFreezesAndDisabledDoesNotAdvance) {
    auto& paused = MakeModel("Paused");
    auto& disabled = MakeModel("Disabled");
    world.StepSeconds(0.2);
    const float pausedTime = paused.NormalizedTime();
    const Vec3 pausedArm = Arm(paused).localPosition();
    disabled.SetEnabled(false);
    const float disabledTime = disabled.NormalizedTime();
    world.engine().time().SetTimeScale(0.0f);
    world.StepSeconds(0.3);
    // Exact equality is meant here: with a time scale of 0 no time may pass at all, not even a
    // rounding error.
    EXPECT_EQ(paused.NormalizedTime(), pausedTime);
    EXPECT_EQ(Arm(paused).localPosition(), pausedArm);
    world.engine().time().SetTimeScale(1.0f);
    world.StepSeconds(0.3);
    EXPECT_GT(paused.NormalizedTime(), pausedTime);
    EXPECT_EQ(disabled.NormalizedTime(), disabledTime);
    disabled.SetEnabled(true);
    // A single frame is enough. An animator that restarted from 0 would be near 0.017 and fail the
    // comparison with the roughly 0.2 reached before.
    world.Step();
    EXPECT_GT(disabled.NormalizedTime(), disabledTime);  // resumes where it stopped
}

TEST_F(AnimatorComponentTest, CallbackMayChangeParametersAndDisableTheAnimator) {
    auto& a = MakeModel("Hero");
    auto& b = MakeModel("After");
    auto& receiver = a.object().AddComponent<HitReceiver>();
    receiver.disableAnimator = true;
    receiver.clearGo = true;
    world.Step();
    a.SetBool("go", true);
    // Passes the event at 0.25, where the receiver clears "go" and disables the animator in the
    // middle of its update.
    world.StepSeconds(0.3);
    EXPECT_EQ(receiver.hits, 1);
    EXPECT_FALSE(a.enabled());
    EXPECT_FALSE(a.GetBool("go"));
    // Disabling takes an animator out of the system's count, which leaves only the second one. It
    // happens while the list is being walked, and that must not make the walk skip the next entry.
    EXPECT_EQ(AnimationSystem::Of(world.engine()).Count(), 1u);
    const float frozen = a.NormalizedTime();
    const float other = b.NormalizedTime();
    world.StepSeconds(0.2);
    EXPECT_EQ(a.NormalizedTime(), frozen);
    EXPECT_GT(b.NormalizedTime(), other);  // the animator after it in the list still runs
}

TEST_F(AnimatorComponentTest, PartFreedBeforeTheAnimatorIsNoLongerWritten) {
    auto& a = MakeModel("Hero");
    world.Step();
    world.engine().Destroy(Arm(a));
    // Lets the destruction take hold. PartObject must then give null instead of the old pointer.
    world.Step();
    EXPECT_EQ(a.PartObject("arm"), nullptr);
    world.Step(3);  // the sanitizer build catches a write into the freed part
}

struct BadAsset {
    // Becomes part of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    const char* path;
    const char* text;  // null: no file
    const char* logged;
};

// Inherits the normal setup, so the types are registered and a bad asset is the only thing wrong.
class AnimatorBadAssetTest : public AnimatorComponentTest,
                             public testing::WithParamInterface<BadAsset> {};

TEST_P(AnimatorBadAssetTest, StaysInertAndIsLoggedOnceNamingTheFile) {
    const BadAsset& bad = GetParam();
    if (bad.text) world.assets().Write(bad.path, bad.text);
    test::CapturedLog log;
    // Two animators share the bad path, so one log line for both shows that the failure is
    // remembered per path and not repeated for each animator or frame.
    auto& a = MakeModel("A", bad.path);
    auto& b = MakeModel("B", bad.path);
    const Vec3 before = Arm(a).localPosition();
    world.Step(3);
    // Setting a parameter on an unbound animator has no effect, and reading it back gives false.
    a.SetBool("go", true);
    EXPECT_FALSE(a.IsBound());
    EXPECT_FALSE(b.IsBound());
    EXPECT_FALSE(a.GetBool("go"));
    EXPECT_EQ(a.CurrentStateName(), "");
    EXPECT_EQ(Arm(a).localPosition(), before);
    EXPECT_EQ(log.Count(bad.path), 1u) << log.Text();
    EXPECT_NE(log.Text().find(bad.logged), std::string::npos) << log.Text();
}

// Each row fails at a different stage: opening the file, parsing it, checking a field (a clip
// length of -1), and refusing a path that leads out of the asset directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBadAssetTest,
    testing::Values(BadAsset{"Missing", "animation/Missing.json", nullptr, "cannot open"},
                    BadAsset{"NotJson", "animation/Broken.json", "{\"states\": [", "Broken.json"},
                    BadAsset{"BadField", "animation/Typo.json",
                             R"({"clips": [{"name": "c", "length": -1}], "states": [{"name": "s", "clip": "c"}]})",
                             "length"},
                    BadAsset{"Escapes", "../outside.json", nullptr, "may not leave"}),
    [](const testing::TestParamInfo<BadAsset>& info) { return info.param.label; });

// The shipped fighter controller on a fighter-shaped hierarchy.
class FighterEvent : public Component {
public:
    int events = 0;
    void OnEvent() { ++events; }
    // "OnEvent" is the operation that the shipped controller's attack event calls, so the name
    // must match that file.
    static void Reflect(TypeBuilder<FighterEvent>& t) { t.Operation("OnEvent", &FighterEvent::OnEvent); }
};

class AttackCounter : public AnimStateBehaviour {
public:
    static int& Count() {
        static int count = 0;
        return count;
    }
    void onAnimStateEntered(AnimatorComponent&, const StateInfo&) override { ++Count(); }
};

TEST_F(AnimatorComponentTest, ShippedFighterControllerDrivesAFighter) {
    std::ifstream in(PROPSTORM_ASSET_DIR "/animation/Fighter.json");
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves the text empty, and this stops the test before the empty
    // text is used as a controller.
    ASSERT_FALSE(text.str().empty());
    // Copied because the world loads assets from its own directory, not from the shipped one.
    world.assets().Write("animation/Fighter.json", text.str());
    TypeRegistry::Global().Register<FighterEvent>("FighterEvent");
    // Registered under the name the shipped controller uses, not the class name. Otherwise no
    // instance would be created and the count would stay 0.
    AnimStateBehaviours::Register<AttackCounter>("AttackAnimBehaviour");
    AttackCounter::Count() = 0;

    SceneObject& fighter = world.Create("Fighter");
    SceneObject& body = world.Create("body", &world.Create("Model", &fighter));
    world.Create("head", &body);
    world.Create("arm_l", &body);
    // The weapon hangs under the right arm, so binding has to reach parts four levels below the
    // root.
    world.Create("weapon", &world.Create("arm_r", &body));
    auto& events = fighter.AddComponent<FighterEvent>();
    auto& animator = fighter.AddComponent<AnimatorComponent>();
    animator.controller = "animation/Fighter.json";
    world.Step();
    ASSERT_TRUE(animator.IsBound());
    for (const char* part : {"body", "head", "arm_l", "arm_r", "weapon"})
        EXPECT_NE(animator.PartObject(part), nullptr) << part;
    EXPECT_EQ(animator.CurrentStateName(), "idle");

    // Both parameters are set before the next step, so the transition sees them together and type
    // 0 leads to attack_0. One is addressed by id and the other by name.
    animator.SetInteger(Animator::Id("attack_type"), 0);
    animator.SetBool("attack", true);
    world.StepSeconds(0.48);  // past the slash's event at 0.45
    EXPECT_EQ(animator.CurrentStateName(), "attack_0");
    EXPECT_EQ(AttackCounter::Count(), 1);
    EXPECT_EQ(events.events, 1);
    animator.SetBool("attack", false);
    // One frame is enough to return to idle once "attack" is cleared, without waiting out the rest
    // of the slash.
    world.Step();
    EXPECT_EQ(animator.CurrentStateName(), "idle");
}

}  // namespace
