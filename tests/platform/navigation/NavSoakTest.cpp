/*
 * Runs a seeded crowd of agents across a cluttered floor while props are switched off one by one,
 * and checks after every frame that each agent has a finite position, is on the mesh and stands
 * over covered ground. A second run with the same seed must then end in identical positions. One
 * random stream supplies the layout, the agents and their destinations, so the order of the draws
 * is part of the scenario: adding or moving one changes everything after it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "NavTestSupport.h"
#include "platform/core/Random.h"

using namespace ps;
using namespace ps::test;

namespace {

struct SoakResult {
    std::vector<Vec3> finalPositions;
    int arrivals = 0;
    int requests = 0;
};

// A 40 x 40 m arena (3 x 3 tiles) with 30 seeded props; 8 agents sent to random points up to
// 12 m away (some off the floor or inside props) whenever they arrive or every 5 s, while props
// break.
SoakResult Soak(std::uint64_t seed, int frames) {
    NavWorld world;
    Random random(seed);
    world.Floor(40, 40);
    std::vector<Collider*> props;
    for (int i = 0; i < 30; ++i) {
        const Vec3 at{random.Range(-17.0f, 17.0f), 0, random.Range(-17.0f, 17.0f)};
        if (i % 3 == 0) {
            SceneObject& o = world.Create("Ball");
            o.SetPosition(at + Vec3(0, 0.5f, 0));
            props.push_back(&o.AddComponent<SphereCollider>());
        } else {
            props.push_back(
                &world.Box("Crate", at, Vec3(random.Range(0.5f, 2.5f)), random.Range(0.0f, 90.0f)));
        }
    }
    world.Surface();
    EXPECT_NE(world.mesh(), nullptr);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 8; ++i) {
        NavMeshAgent* agent = nullptr;
        // A drawn point may lie inside a prop, so agents that miss the mesh are destroyed and
        // drawn again. Each retry also uses up numbers from the shared stream.
        while (!agent || !agent->isOnNavMesh()) {
            if (agent) world.engine().Destroy(agent->object());
            agent =
                &world.Agent("Bot", {random.Range(-18.0f, 18.0f), 0, random.Range(-18.0f, 18.0f)});
        }
        agent->speed = random.Range(2.0f, 6.0f);
        agents.push_back(agent);
    }
    SoakResult result;
    for (int frame = 0; frame < frames; ++frame) {
        for (NavMeshAgent* agent : agents) {
            if (agent->arrived()) ++result.arrivals;
            // Frame 0 meets the modulo test as well, so every agent gets a request before the
            // first step.
            if (agent->arrived() || !agent->hasDestination() || frame % 300 == 0) {
                ++result.requests;
                agent->SetDestination(
                    agent->object().position() +
                    Vec3(random.Range(-12.0f, 12.0f), 0, random.Range(-12.0f, 12.0f)));
            }
        }
        // Frame 50 switches off prop 0, frame 150 prop 1, and 900 frames get as far as prop 8.
        // With 30 props, `frames` must not exceed 3050.
        if (frame % 100 == 50) props[static_cast<std::size_t>(frame / 100)]->SetEnabled(false);
        world.Step();
        for (NavMeshAgent* agent : agents) {
            const Vec3 p = agent->object().position();
            if (!IsFinite(p) || !agent->isOnNavMesh() || !world.mesh()->Covers(p, 0.1f)) {
                ADD_FAILURE() << "frame " << frame << ": agent at " << p.x << ", " << p.y << ", "
                              << p.z << (agent->isOnNavMesh() ? "" : " is off the mesh");
                return result;
            }
        }
    }
    for (NavMeshAgent* agent : agents) result.finalPositions.push_back(agent->object().position());
    return result;
}

TEST(NavSoak, RandomDestinationsNeverTakeAnAgentOffTheMeshAndRepeatExactly) {
    const SoakResult first = Soak(20261223, 900);
    // A failed soak returns early with no final positions, so comparing a second run would tell
    // nothing.
    ASSERT_FALSE(testing::Test::HasFailure());
    EXPECT_GT(first.arrivals, 24);  // they really go places
    const SoakResult second = Soak(20261223, 900);
    EXPECT_EQ(first.finalPositions, second.finalPositions);
    EXPECT_EQ(first.requests, second.requests);
}

}  // namespace
