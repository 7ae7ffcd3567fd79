// The chase's search for the nearest prop against what it replaced: every pass dropping the dead
// and stable-sorting the whole list by distance, the sorted list kept for the next pass. Each
// layout is played pass by pass (the fighter put somewhere, props broken, freed or moved), and
// after every pass the target and the whole nearest-first list must be the same.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/AiTestSupport.h"
#include "contracts/IDamageReceiver.h"
#include "platform/core/Random.h"

namespace ps {
namespace {

using test::AiWorld;

// The old targeting pass, kept as the reference.
struct FullSort {
    std::vector<Ref<IDamageReceiver>> list;
    SceneObject* Pass(const Vec3& from) {
        std::erase_if(list, [](const Ref<IDamageReceiver>& r) {
            IDamageReceiver* receiver = r.get();
            return !receiver || receiver->IsDead();
        });
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
            return Distance(from, a->Transform().position()) <
                   Distance(from, b->Transform().position());
        });
        return list.empty() ? nullptr : &list.front()->Transform();
    }
};

struct Step {
    enum Kind { Stand, Break, Free, MoveProp } kind;
    float x = 0, z = 0;  // where the fighter or the prop goes
    int prop = 0;
};
Step At(float x, float z) { return {Step::Stand, x, z}; }
Step Break(int prop) { return {Step::Break, 0, 0, prop}; }
Step Free(int prop) { return {Step::Free, 0, 0, prop}; }
Step Move(int prop, float x, float z) { return {Step::MoveProp, x, z, prop}; }

struct Layout {
    const char* name;
    std::vector<std::pair<float, float>> props;
    std::vector<int> order;  // as the level hands them over
    std::vector<Step> steps;
};

// The fighter walking a straight line in small steps, one pass per step.
std::vector<Step> Walk(float x0, float z0, float x1, float z1, int passes) {
    std::vector<Step> steps;
    for (int i = 1; i <= passes; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(passes);
        steps.push_back(At(x0 + (x1 - x0) * t, z0 + (z1 - z0) * t));
    }
    return steps;
}
std::vector<Step> Then(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Props on whole metres (many equal distances), the fighter on half metres, props broken, freed
// and moved now and then.
Layout Shuffled(std::uint64_t seed) {
    Random random(seed);
    Layout layout{"shuffled", {}, {}, {}};
    while (layout.props.size() < 24) {
        const int x = random.Range(-8, 9), z = random.Range(-8, 9);
        // Clear of the fighter's first spot: its hammer would break a prop there at once.
        if (x * x + z * z > 9) layout.props.emplace_back(static_cast<float>(x), static_cast<float>(z));
    }
    for (int i = 0; i < 24; ++i) layout.order.push_back((i * 7) % 24);
    for (int i = 0; i < 300; ++i) {
        const int roll = random.Range(0, 40);
        const int prop = random.Range(0, 24);
        if (roll == 0) layout.steps.push_back(Break(prop));
        else if (roll == 1) layout.steps.push_back(Free(prop));
        else if (roll == 2)
            layout.steps.push_back(Move(prop, static_cast<float>(random.Range(-8, 9)),
                                        static_cast<float>(random.Range(-8, 9))));
        else
            layout.steps.push_back(At(0.5f * static_cast<float>(random.Range(-16, 17)),
                                      0.5f * static_cast<float>(random.Range(-16, 17))));
    }
    return layout;
}

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class ChaseSearchTest : public testing::TestWithParam<Layout> {};

TEST_P(ChaseSearchTest, PicksAndOrdersAsTheFullSortDid) {
    const Layout& layout = GetParam();
    AiWorld arena;
    std::string entries = AiWorld::Fighter("Red", 0, 0);
    for (std::size_t i = 0; i < layout.props.size(); ++i)
        entries += "," + AiWorld::Crate("C" + std::to_string(i), layout.props[i].first,
                                        layout.props[i].second);
    arena.Load(entries);
    std::vector<Ref<SceneObject>> spots;
    for (std::size_t i = 0; i < layout.props.size(); ++i)
        spots.emplace_back(&arena.Find("C" + std::to_string(i)));
    std::vector<Prop*> handed;
    for (int i : layout.order) handed.push_back(spots[i]->GetComponent<Prop>());

    ChaseState& chase = arena.chase("Red");
    SceneObject& red = arena.Find("Red");
    chase.SetProps(handed);
    arena.ai("Red").OnRoundStart();
    const Vec3 start = red.position();
    arena.world.Step();  // the first pass, as the state begins: before the fighter moves
    red.SetActive(false);  // ends the state's routine: from here on the test runs the passes

    FullSort reference;
    reference.list.assign(handed.begin(), handed.end());
    // With nothing left the old pass left the target as it was.
    SceneObject* expected = reference.Pass(start);
    auto same = [&](std::size_t pass) {
        SCOPED_TRACE(::testing::Message() << layout.name << ", pass " << pass);
        EXPECT_EQ(chase.target(), expected);
        ASSERT_EQ(chase.candidates().size(), reference.list.size());
        for (std::size_t i = 0; i < reference.list.size(); ++i)
            ASSERT_EQ(chase.candidates()[i].get(), reference.list[i].get()) << "place " << i;
    };
    same(0);
    for (std::size_t pass = 1; pass <= layout.steps.size(); ++pass) {
        const Step& step = layout.steps[pass - 1];
        SceneObject* spot = step.kind == Step::Stand ? nullptr : spots[step.prop].get();
        switch (step.kind) {
            case Step::Stand: red.SetPosition({step.x, 0, step.z}); break;
            case Step::Break:
                if (Prop* prop = spot ? spot->GetComponent<Prop>() : nullptr) prop->GetDamage();
                break;
            case Step::Free:
                if (spot) {
                    arena.world.engine().Destroy(*spot);
                    arena.world.Step();
                }
                break;
            case Step::MoveProp:
                if (spot) spot->SetPosition({step.x, 0, step.z});
                break;
        }
        chase.GetTarget();
        if (SceneObject* first = reference.Pass(red.position())) expected = first;
        same(pass);
        if (testing::Test::HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChaseSearchTest,
    testing::Values(
        // Four at one distance, then the fighter on the axes, where two stay equally near.
        Layout{"cross", {{0, 5}, {5, 0}, {-5, 0}, {0, -5}}, {3, 1, 0, 2},
               {At(0, 0), At(1, 0), At(2, 0), At(0, 0), At(-1, 0), At(0, 1), At(0, 0),
                Break(1), At(1, 0), At(0, 0), Free(3), At(0, 1), At(0, 0)}},
        // Two pairs on one spot each: only the order they came in can tell them apart.
        Layout{"same spots", {{3, 3}, {3, 3}, {-3, -3}, {-3, -3}, {3, -3}}, {1, 2, 0, 3, 4},
               {At(1, 1), At(-1, -1), At(0, 0), At(2, 2), Break(1), At(2, 2), At(-2, -2),
                Free(3), At(0, 0), At(-2, -2)}},
        // Walking the line between mirrored pairs for longer than the history keeps: the tie
        // lasts the whole walk and is settled on the way.
        Layout{"long tie",
               {{-2, -6}, {2, -6}, {-2, 0}, {2, 0}, {-2, 6}, {2, 6}, {-3, 9}, {3, 9}},
               {5, 2, 1, 7, 0, 3, 6, 4},
               Then(Walk(0, -8, 0, 8, 170),
                    Then({Break(4), At(0, 6), Move(6, 0, 8), At(0, 7), Free(5)},
                         Walk(0, 8, 0, -8, 90)))},
        // A prop moved onto the spot of another, then into the fighter's way.
        Layout{"moving props", {{4, 0}, {-4, 0}, {0, 4}}, {2, 0, 1},
               {At(0, 0), Move(0, 0, 4), At(0, 0), At(0, 1), Move(1, 0, 2), At(0, 1),
                Move(1, -4, 0), At(0, 0), At(0, -1)}},
        Shuffled(7), Shuffled(8)),
    [](const testing::TestParamInfo<Layout>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name + std::to_string(info.index);
    });

}  // namespace
}  // namespace ps
