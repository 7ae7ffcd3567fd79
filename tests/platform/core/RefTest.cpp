/*
 * These tests hold references to objects and components across their destruction. A reference
 * keeps reading its target until the world step that frees it, and reads as empty from then on,
 * even when new objects have been made since. The last test loads a scene whose components link to
 * each other, then copies part of it to see where the copied links point.
 */
#include <gtest/gtest.h>

#include "platform/core/Ref.h"
#include "platform/scene/Engine.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

// This interface does not derive from Component, so a Ref to it has to work for a type that is not
// itself a scene type.
class Struck {
public:
    virtual ~Struck() = default;
    virtual int Hits() const = 0;
};

class Target : public Component, public Struck {
public:
    int Hits() const override { return 7; }
};

TEST(RefTest, ReadsEmptyOnceTheTargetIsFreedAndNeverMatchesAReusedSlot) {
    test::TestWorld world;
    SceneObject& box = world.Create("Box");
    Target& target = box.AddComponent<Target>();
    Ref<SceneObject> object = &box;
    Ref<Target> component = &target;
    Ref<Struck> face = static_cast<Struck*>(&target);  // an interface of a component
    Ref<Component> base = component;                   // converted to a base
    EXPECT_EQ(object.get(), &box);
    EXPECT_EQ(face->Hits(), 7);
    EXPECT_TRUE(base == &target);

    world.engine().Destroy(box);
    EXPECT_EQ(object.get(), &box);  // marked for destruction: still there until the frame ends
    // The step ends the frame and frees the box with its component, so all four references must go
    // empty together.
    world.Step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_FALSE(face);
    EXPECT_FALSE(base);

    // New objects take the freed slots; the old references must not see them.
    for (int i = 0; i < 4; ++i) world.Create("New").AddComponent<Target>();
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(component.get(), nullptr);
    EXPECT_EQ(Ref<SceneObject>(), nullptr);
}

TEST(RefTest, AComponentDestroyedAloneEmptiesOnlyItsOwnRefs) {
    test::TestWorld world;
    SceneObject& box = world.Create("Box");
    Target& target = box.AddComponent<Target>();
    Ref<SceneObject> object = &box;
    Ref<Target> component = &target;
    // Only the component is destroyed here; the object that held it stays, and so does the
    // reference to it.
    world.engine().Destroy(target);
    world.Step();
    EXPECT_FALSE(component);
    EXPECT_EQ(object.get(), &box);
}

TEST(RefTest, ReferenceFieldsReadEmptyAfterTheirTargetIsFreedAndCopiesPointIntoTheCopy) {
    test::Recorder::Register();
    test::TestWorld world;
    // B is a child of A, and it is linked from A and from C outside that branch. Copying A
    // therefore copies B too, while C keeps the original.
    world.LoadScene("Refs", R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "Recorder", "label": "a", "link": "b"}],
       "children": [{"id": "b", "name": "B", "components": [{"type": "Recorder", "label": "b"}]}]},
      {"id": "c", "name": "C", "components": [{"type": "Recorder", "label": "c", "link": "b"}]}
    ]})");
    SceneObject* a = world.engine().FindObject("A");
    SceneObject* b = world.engine().FindObject("B");
    auto* c = world.engine().FindObject("C")->GetComponent<test::Recorder>();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(c->link.get(), b->GetComponent<test::Recorder>());

    SceneObject& copy = world.engine().Instantiate(*a);
    auto* copied = copy.GetComponent<test::Recorder>();
    ASSERT_TRUE(copied->link);
    EXPECT_EQ(&copied->link->object(), copy.FindChild("B"));  // remapped into the copy

    // C and the copy held links of the same kind, but only C's target dies, which proves the copy
    // no longer depends on the original B.
    world.engine().Destroy(*b);
    world.Step();
    EXPECT_FALSE(c->link);  // the original child is gone; the copy's is not
    EXPECT_TRUE(copied->link);
}

}  // namespace
