/*
 * Tests how the engine copies an object tree, from a live object or from a loaded prefab. The copy
 * gets its own children and components with the same field values, and only then do its hooks run,
 * if it is active. Recorder components make this visible: their links show where references lead,
 * and their lines in the shared Journal show which hooks ran and in what order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Journal;
using ps::test::Recorder;

namespace {

class InstantiateTest : public testing::Test {
protected:
    void SetUp() override {
        Recorder::Register();
        Journal::Shared().Clear();
    }
    test::TestWorld world;
};

TEST_F(InstantiateTest, ReferencesInsideTheCopyAreRemappedOthersStay) {
    auto& outside = world.Add<Recorder>("Outside");
    auto& root = world.Create("Root");
    root.SetLocalPosition({1, 2, 3});
    root.SetLayer(8);
    root.SetTag("Player");
    auto& child = world.Create("Child", &root);
    auto& childRecorder = child.AddComponent<Recorder>();
    auto& rootRecorder = root.AddComponent<Recorder>();
    rootRecorder.label = "root";
    // One link leads into the copied tree and one out of it, so both outcomes are checked in a
    // single copy.
    rootRecorder.link = &childRecorder;  // inside the copied tree
    childRecorder.link = &outside;       // outside it

    SceneObject& copy = world.engine().Instantiate(root);
    ASSERT_NE(&copy, &root);
    auto* copyRoot = copy.GetComponent<Recorder>();
    auto* copyChild = copy.FindChild("Child")->GetComponent<Recorder>();
    ASSERT_NE(copyRoot, nullptr);
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(copyRoot->label, "root");
    // The copy must point to its own child; keeping the old pointer would tie it to the original
    // tree.
    EXPECT_EQ(copyRoot->link, copyChild);
    EXPECT_EQ(copyChild->link, &outside);
    EXPECT_EQ(copy.position(), Vec3(1, 2, 3));
    EXPECT_EQ(copy.layer(), 8);
    EXPECT_TRUE(copy.CompareTag("Player"));
    EXPECT_EQ(copy.parent(), nullptr);
}

TEST_F(InstantiateTest, EveryFieldIsCopiedBeforeAnyHookOfTheCopyRuns) {
    class Checker : public Component {
    public:
        Ref<Component> link;
        // Not reflected and so not a copied field: a true value in the copy comes from its own
        // onCreate.
        bool linkSeenAtCreate = false;
        void onCreate() override { linkSeenAtCreate = link != nullptr; }
        static void Reflect(TypeBuilder<Checker>& t) { t.Field("link", &Checker::link); }
    };
    TypeRegistry::Global().Register<Checker>("InstantiateTest.Checker");
    auto& original = world.Create("O");
    auto& checker = original.AddComponent<Checker>();
    checker.link = &original.AddComponent<Recorder>();
    auto& copy = world.engine().Instantiate(original);
    EXPECT_TRUE(copy.GetComponent<Checker>()->linkSeenAtCreate);
}

TEST_F(InstantiateTest, InactiveOptionAndParentKeepLocalTransform) {
    auto& parent = world.Create("Parent");
    parent.SetLocalPosition({10, 0, 0});
    auto& original = world.Create("O");
    original.SetLocalPosition({1, 0, 0});
    original.AddComponent<Recorder>().label = "o";
    // Removes whatever the original's hooks wrote, so later lines come from the copy.
    Journal::Shared().Clear();

    auto& copy = world.engine().Instantiate(original, {.parent = &parent, .inactive = true});
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(Journal::Shared().lines.empty());  // asleep: no hook yet
    // The local position (1, 0, 0) is kept below a parent at x = 10, which gives 11.
    EXPECT_EQ(copy.position(), Vec3(11, 0, 0));
    copy.SetActive(true);
    // The create hook waits for the first activation and runs before the enabled hook.
    EXPECT_THAT(Journal::Shared().lines, testing::ElementsAre("o.create", "o.enabled"));
}

TEST_F(InstantiateTest, CopiesOfAnInactivePrefabStayInactive) {
    world.assets().Write("prefabs/Spark.json", R"({"name": "Spark", "active": false,
        "components": [{"type": "Recorder", "label": "spark"}]})");
    auto prefab = world.engine().prefabs().Load("Spark");
    ASSERT_TRUE(prefab) << prefab.error();
    // The inactive option is not given: the copy sleeps because its template does.
    auto& copy = world.engine().Instantiate(**prefab, {.position = Vec3(0, 5, 0)});
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.position(), Vec3(0, 5, 0));
    EXPECT_TRUE(Journal::Shared().lines.empty());  // templates and sleeping copies run no hooks
}

}  // namespace
