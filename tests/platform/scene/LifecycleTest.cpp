/*
 * Drives small worlds through frames and compares the exact sequence of hook calls, which Recorder
 * components write to one shared journal as lines such as "a.create". The fixture empties that
 * journal before each test, and many tests empty it again after a setup frame so that only later
 * calls are compared. Creating and enabling happen at once when an object is or becomes active,
 * while begin, ticks and the freeing of destroyed things wait for a frame. The cases cover
 * loading, switching on and off, destroying, and hooks that change the hierarchy while it is being
 * walked.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Journal;
using ps::test::Recorder;
using testing::ElementsAre;

namespace {

class LifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        Recorder::Register();
        Journal::Shared().Clear();
    }
    // Returns the journal's own list, not a copy, so clearing it here drops what the setup wrote.
    std::vector<std::string>& lines() { return Journal::Shared().lines; }
    test::TestWorld world;
};

// Both recorders turn logPhysics on. Those made in code below leave it alone, and their expected
// lists have no physics lines.
constexpr const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "a", "logPhysics": true}]},
  {"name": "B", "components": [{"type": "Recorder", "label": "b", "logPhysics": true}]}
]})";

TEST_F(LifecycleTest, LoadedSceneCreatesAllBeforeEnablingAndBeginsBeforeTicks) {
    world.engine().time().SetFixedDeltaTime(1.0f / 60.0f);  // one physics step per frame
    world.LoadScene("Two", kTwoObjects);
    // No Step is called: world.LoadScene has already run the first frame, as the tick lines show.
    EXPECT_THAT(lines(), ElementsAre("a.create", "b.create", "a.enabled", "b.enabled", "a.begin",
                                     "b.begin", "a.physics", "b.physics", "a.tick", "b.tick",
                                     "a.late", "b.late"));
}

TEST_F(LifecycleTest, ComponentAddedInCodeBeginsNextFrame) {
    auto& r = world.Add<Recorder>("C");
    r.label = "c";  // label set after the create hook ran
    // Both hooks ran inside Add, when there was no label yet, hence the "?". Begin is missing
    // because it waits for the next frame.
    EXPECT_THAT(lines(), ElementsAre("?.create", "?.enabled"));
    lines().clear();
    world.Step();
    EXPECT_EQ(lines().front(), "c.begin");
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWaitsForActivation) {
    auto& o = world.Create("Sleeper");
    // Switched off before the component is added, so even its create hook has to wait.
    o.SetActive(false);
    o.AddComponent<Recorder>().label = "s";
    world.Step(2);
    EXPECT_TRUE(lines().empty());
    o.SetActive(true);
    // Activation runs both hooks directly, without a frame, and by now the label is set.
    EXPECT_THAT(lines(), ElementsAre("s.create", "s.enabled"));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNeitherEnabledNorBegun) {
    auto& o = world.Create("X");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>();
    r.label = "x";
    // Disabled while the object is still off, so no enabled hook can have run before.
    r.SetEnabled(false);
    o.SetActive(true);
    world.Step(2);
    EXPECT_THAT(lines(), ElementsAre("x.create"));
    r.SetEnabled(true);
    world.Step();
    // The journal was not cleared, so the single "x.create" also shows that enabling later does
    // not create again.
    EXPECT_THAT(lines(), ElementsAre("x.create", "x.enabled", "x.begin", "x.tick", "x.late"));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationDoesNotRecreate) {
    auto& parent = world.Create("P");
    auto& child = world.Create("C", &parent);
    child.AddComponent<Recorder>().label = "c";
    world.Step();
    lines().clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own switch stays on; only the parent's state keeps it inactive, which is why it
    // comes back with the parent.
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    world.Step();
    EXPECT_THAT(lines(), ElementsAre("c.disabled", "c.enabled", "c.tick", "c.late"));
}

// Wide enough that the walk's stack outgrows the part it keeps in place.
TEST_F(LifecycleTest, HooksOfATreeRunInHierarchyOrder) {
    auto& root = world.Create("P");
    root.AddComponent<Recorder>().label = "p";
    std::vector<std::string> expected = {"p.disabled"};
    for (int i = 0; i < 70; ++i) {
        auto& child = world.Create("C" + std::to_string(i), &root);
        child.AddComponent<Recorder>().label = "c" + std::to_string(i);
        expected.push_back("c" + std::to_string(i) + ".disabled");
        // The first and last child get a child of their own, to check at both ends that a subtree
        // is finished before the next sibling: c0, g0, c1 and so on to c69, g69.
        if (i == 0 || i == 69) {
            world.Create("G", &child).AddComponent<Recorder>().label = "g" + std::to_string(i);
            expected.push_back("g" + std::to_string(i) + ".disabled");
        }
    }
    world.Step();
    lines().clear();
    root.SetActive(false);
    EXPECT_EQ(lines(), expected);
}

// Data cannot nest objects this deep any more, but code can: the walks of the hierarchy keep a
// stack of their own.
TEST_F(LifecycleTest, AVeryDeepHierarchyActivatesAndIsDestroyed) {
    SceneObject* root = &world.Create("L0");
    SceneObject* deepest = root;
    for (int i = 1; i < 10'000; ++i) deepest = &world.Create("L" + std::to_string(i), deepest);
    deepest->AddComponent<Recorder>().label = "leaf";
    world.Step();
    lines().clear();
    root->SetActive(false);
    root->SetActive(true);
    // Destroying waits for the end of the frame, so the leaf still gets a tick and a late call in
    // the Step below before its final disabled and destroyed.
    world.engine().Destroy(*root);
    world.Step();
    EXPECT_THAT(lines(), ElementsAre("leaf.disabled", "leaf.enabled", "leaf.tick", "leaf.late",
                                     "leaf.disabled", "leaf.destroyed"));
    EXPECT_EQ(world.engine().FindObject("L0"), nullptr);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto& o = world.Create("Doomed");
    o.AddComponent<Recorder>().label = "d";
    world.Step();
    lines().clear();
    world.engine().Destroy(o);
    // The object is only marked so far, and can still be read. After the Step it is freed, so the
    // test then asks the scene and not o.
    EXPECT_TRUE(o.IsDestroyed());
    EXPECT_EQ(world.engine().FindObject("Doomed"), nullptr);  // queries skip it at once
    world.Step();
    EXPECT_THAT(lines(), ElementsAre("d.tick", "d.late", "d.disabled", "d.destroyed"));
    EXPECT_EQ(world.engine().activeScene().objectCount(), 0u);
}

// An engine that goes away with destroys still pending (a tool or test that ends mid-frame)
// takes every object down once: what was queued must not be freed a second time.
TEST_F(LifecycleTest, AnEngineFreedWithDestroysPendingEndsEachComponentOnce) {
    // Uses an engine of its own instead of the fixture's world, so the test decides when it goes
    // away.
    auto engine = std::make_unique<Engine>();
    SceneObject& root = engine->CreateObject("Doomed");
    root.AddComponent<Recorder>().label = "d";
    SceneObject& child = engine->CreateObject("Child", &root);
    child.AddComponent<Recorder>().label = "c";
    SceneObject& other = engine->CreateObject("Other");
    Recorder& lone = other.AddComponent<Recorder>();
    lone.label = "o";
    engine->Frame(1.0 / 60.0);
    lines().clear();
    engine->Destroy(root);
    // Queues just the component: its object is not destroyed and goes down with the engine, while
    // root takes its child along.
    engine->Destroy(lone);
    // No frame runs between the two destroys and this, so both are still pending.
    engine.reset();
    // The order of the teardown is left open; what counts is that each line appears exactly once.
    EXPECT_THAT(lines(), testing::UnorderedElementsAre("d.disabled", "d.destroyed", "c.disabled",
                                                       "c.destroyed", "o.disabled", "o.destroyed"));
}

// A component whose hooks add, destroy and deactivate things around it.
class Meddler : public Component {
public:
    int ticks = 0;
    // Grows the object's component list while that object's create hooks are running.
    void onCreate() override { object().AddComponent<Recorder>().label = "added-in-create"; }
    void onTick() override {
        if (++ticks == 1) {
            auto& spawned = engine().CreateObject("Spawned");
            spawned.AddComponent<Recorder>().label = "spawned";
            // The component goes on using itself after this call, which works because it is freed
            // only at the end of the frame.
            engine().Destroy(*this);
            engine().Destroy(*GetComponent<Recorder>());
        }
    }
    static void Reflect(TypeBuilder<Meddler>&) {}
};

TEST_F(LifecycleTest, HooksMayAddAndRemoveObjectsAndComponents) {
    TypeRegistry::Global().Register<Meddler>("Meddler");
    auto& o = world.Create("M");
    auto& m = o.AddComponent<Meddler>();
    (void)m;
    world.Step(3);
    // Both the Meddler and the Recorder it added are gone, but the object itself was never
    // destroyed.
    EXPECT_EQ(o.components().size(), 0u);
    // The component added during onCreate ran its hooks; the spawned one began next frame.
    const auto& l = lines();
    EXPECT_EQ(std::count(l.begin(), l.end(), "added-in-create.destroyed"), 1);
    EXPECT_NE(std::find(l.begin(), l.end(), "spawned.begin"), l.end());
    // It was destroyed during its first frame of ticks and still got that one tick.
    EXPECT_EQ(std::count(l.begin(), l.end(), "added-in-create.tick"), 1);
}

TEST_F(LifecycleTest, SetActiveInsideOnEnabledOfAnotherComponentIsSafe) {
    // Switches another object off from inside the activation of its parent, while the walk has not
    // yet reached that object.
    class Switcher : public Component {
    public:
        SceneObject* target = nullptr;
        void onEnabled() override { target->SetActive(false); }
    };
    auto& parent = world.Create("P");
    // With the parent off, target and label are set before any hook runs; otherwise onEnabled
    // would use a null target.
    parent.SetActive(false);
    auto& child = world.Create("C", &parent);
    parent.AddComponent<Switcher>().target = &child;
    child.AddComponent<Recorder>().label = "c";
    parent.SetActive(true);
    world.Step();
    // The child was switched off before its own components woke up: created, never enabled.
    EXPECT_THAT(lines(), ElementsAre("c.create"));
}

TEST_F(LifecycleTest, FindFirstAndFindAllWalkLoadedScenesInHierarchyOrder) {
    world.LoadScene("Two", kTwoObjects);
    auto& kept = world.Create("Kept");
    kept.AddComponent<Recorder>().label = "k";
    // Moves the object to the persistent scene, which is walked after the loaded one, so "k" comes
    // last.
    world.engine().KeepAcrossLoads(kept);
    const auto all = world.engine().FindAll<Recorder>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->label, "a");
    EXPECT_EQ(all[2]->label, "k");
    world.engine().FindObject("B")->SetActive(false);
    // Inactive objects are left out unless the argument asks for them.
    EXPECT_EQ(world.engine().FindAll<Recorder>().size(), 2u);
    EXPECT_EQ(world.engine().FindAll<Recorder>(true).size(), 3u);

    world.LoadScene("Two", kTwoObjects);  // a reload keeps the persistent object
    // Two recorders fresh from the file, with B active again, plus the kept one.
    EXPECT_EQ(world.engine().FindAll<Recorder>().size(), 3u);
    EXPECT_EQ(&kept.scene(), &world.engine().persistentScene());
}

}  // namespace
