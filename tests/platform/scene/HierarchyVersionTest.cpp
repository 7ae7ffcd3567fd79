// The engine's hierarchy version: what a list kept in walk order relies on to know it is stale.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/TestWorld.h"

using namespace ps;
using namespace ps::test;

namespace {

// Holds nothing: adding one is itself the change to detect.
struct Marker : Component {};

TEST(HierarchyVersionTest, GrowsWithWhatChangesAWalkAndWithNothingElse) {
    TestWorld world;
    Engine& engine = world.engine();
    SceneObject& a = world.Create("a");
    SceneObject& b = world.Create("b");
    SceneObject& c = world.Create("c", &a);
    world.Create("d", &a);
    using Change = std::pair<const char*, std::function<void()>>;
    // None of these alters which objects and components a walk meets or their order. Switching an
    // object off leaves it in its place, and setting a parent or index it already has must not
    // count as a move.
    const std::vector<Change> others = {
        {"moved", [&] { c.SetPosition({1, 2, 3}); }},
        {"switched off and on", [&] { c.SetActive(false), c.SetActive(true); }},
        {"same parent again", [&] { c.SetParent(c.parent()); }},
        {"same place again", [&] { c.SetSiblingIndex(c.siblingIndex()); }},
        {"a frame", [&] { world.Step(); }},
    };
    for (const auto& [what, change] : others) {
        const std::uint64_t before = engine.hierarchyVersion();
        change();
        EXPECT_EQ(engine.hierarchyVersion(), before) << what;
    }
    // The entries run in order and build on each other: c becomes a root before it is reordered,
    // so index 0 is a real move.
    const std::vector<Change> walkChanges = {
        {"object made", [&] { world.Create("e", &b); }},
        {"copy made", [&] { engine.Instantiate(c); }},
        {"reparented", [&] { c.SetParent(&b); }},
        {"made a root", [&] { c.SetParent(nullptr); }},
        {"reordered", [&] { c.SetSiblingIndex(0); }},
        {"component added", [&] { b.AddComponent<Marker>(); }},
        {"kept across loads", [&] { engine.KeepAcrossLoads(b); }},
        {"scene loaded", [&] { world.LoadScene("Next", R"({"objects": []})"); }},  // frees a, c
    };
    for (const auto& [what, change] : walkChanges) {
        // Read anew for each entry, so a change is never credited with the growth caused by an
        // earlier one.
        const std::uint64_t before = engine.hierarchyVersion();
        change();
        // Only growth is asked for, as one change may raise the version more than once.
        EXPECT_GT(engine.hierarchyVersion(), before) << what;
    }
}

}  // namespace
