// The scene queries' remembered casts give what dynamic_cast gives: derived types, interfaces a
// component implements (at a non-zero offset), const targets, misses, and more component types
// than the memo holds.
#include <gtest/gtest.h>

#include <utility>

#include "platform/scene/ComponentCast.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

struct IHealth {
    virtual ~IHealth() = default;
    virtual int Health() const = 0;
};
struct ITag {
    virtual ~ITag() = default;
    int tagValue = 7;
};
struct Base : Component {};
struct Derived : Base {};
// Component is not the first base here: the interface and the component part sit at different
// addresses, so a remembered offset of zero would be wrong.
struct Tagged : ITag, Component, IHealth {
    int Health() const override { return 3; }
};
template <int N>
struct Numbered : Component {};

template <int... N>
void AddNumbered(SceneObject& object, std::integer_sequence<int, N...>) {
    (object.AddComponent<Numbered<N>>(), ...);
}

TEST(ComponentCastTest, GivesWhatDynamicCastGivesTwiceOver) {
    test::TestWorld world;
    SceneObject& object = world.Create("O");
    Component* components[] = {&object.AddComponent<Base>(), &object.AddComponent<Derived>(),
                               &object.AddComponent<Tagged>()};
    for (int pass = 0; pass < 2; ++pass)  // the first pass fills the memo, the second reads it
        for (Component* c : components) {
            EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c));
            EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c));
            EXPECT_EQ(ComponentCast<IHealth>(c), dynamic_cast<IHealth*>(c));
            EXPECT_EQ(ComponentCast<ITag>(c), dynamic_cast<ITag*>(c));
            const Component* constant = c;
            EXPECT_EQ(ComponentCast<const IHealth>(constant), dynamic_cast<const IHealth*>(c));
        }
    ASSERT_NE(ComponentCast<IHealth>(components[2]), nullptr);
    EXPECT_EQ(ComponentCast<IHealth>(components[2])->Health(), 3);
    EXPECT_EQ(ComponentCast<ITag>(components[2])->tagValue, 7);
    EXPECT_EQ(ComponentCast<Base>(static_cast<Component*>(nullptr)), nullptr);

    // The scene queries built on it.
    EXPECT_EQ(object.GetComponent<Derived>(), components[1]);
    EXPECT_EQ(object.GetComponents<Base>().size(), 2u);
    world.Step();
    EXPECT_EQ(world.engine().FindAll<IHealth>().size(), 1u);
}

TEST(ComponentCastTest, MoreTypesThanTheMemoHoldsStillCastRight) {
    test::TestWorld world;
    SceneObject& object = world.Create("Many");
    AddNumbered(object, std::make_integer_sequence<int, 300>{});
    object.AddComponent<Tagged>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(object.GetComponents<Component>().size(), 301u);
        EXPECT_EQ(object.GetComponents<IHealth>().size(), 1u);
        EXPECT_EQ(object.GetComponent<IHealth>()->Health(), 3);
        EXPECT_NE(object.GetComponent<Numbered<299>>(), nullptr);
        EXPECT_EQ(object.GetComponent<Derived>(), nullptr);
    }
}

}  // namespace
}  // namespace ps
