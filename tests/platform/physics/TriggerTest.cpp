#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bullet/btBulletDynamicsCommon.h>

#include "PhysicsTestSupport.h"

using namespace ps;
using namespace ps::test;
using testing::ElementsAre;

namespace {

class TriggerTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTestTypes();
        Journal::Shared().Clear();
    }
    // A static 2 m box trigger at the origin with a listener.
    BoxCollider& MakeTrigger(const std::string& name = "Zone") {
        SceneObject& o = world.Create(name);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = Vec3(2.0f);
        box.isTrigger = true;
        o.AddComponent<ContactLog>().label = "zone";
        return box;
    }
    // A 0.5 m sphere at x with a kinematic or dynamic body and a listener.
    SceneObject& MakeMover(const std::string& name, float x, bool kinematic) {
        SceneObject& o = world.Create(name);
        o.SetPosition({x, 0, 0});
        o.AddComponent<SphereCollider>().radius = 0.5f;
        auto& rb = o.AddComponent<Rigidbody>();
        rb.isKinematic = kinematic;
        rb.useGravity = false;
        o.AddComponent<ContactLog>().label = name;
        return o;
    }
    TestWorld world;
};

struct MoverCase {
    const char* name;
    bool kinematic;
};
void PrintTo(const MoverCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerMoverTest : public TriggerTest, public testing::WithParamInterface<MoverCase> {};

TEST_P(TriggerMoverTest, MoverEntersAndLeavesAStaticTriggerOnceBothSidesHearIt) {
    MakeTrigger();
    SceneObject& mover = MakeMover("m", -4.0f, GetParam().kinematic);
    if (GetParam().kinematic)
        mover.AddComponent<Walker>().velocity = {4, 0, 0};
    else
        mover.GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});

    float enteredAt = 0;
    for (int frame = 0; frame < 150 && !enteredAt; ++frame) {
        world.Step();
        if (mover.GetComponent<ContactLog>()->enters) enteredAt = mover.position().x;
    }
    // Overlap starts when the sphere's edge passes the box face at x = -1.
    EXPECT_NEAR(enteredAt, -1.5f, 0.2f);
    world.StepSeconds(2.0);
    EXPECT_GT(mover.position().x, 2.0f);
    EXPECT_THAT(Journal::Shared().lines,
                ElementsAre("zone.enter:m", "m.enter:Zone", "zone.exit:m", "m.exit:Zone"));
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerMoverTest,
                         testing::Values(MoverCase{"Kinematic", true}, MoverCase{"Dynamic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ReportsArriveInThePhysicsPhaseBeforeThatFramesTick) {
    MakeTrigger().GetComponent<ContactLog>()->logTicks = true;
    SceneObject& mover = MakeMover("m", -3.0f, true);
    mover.AddComponent<Walker>().velocity = {10, 0, 0};
    std::vector<std::string>& lines = Journal::Shared().lines;
    while (world.engine().time().time() < 1.0 &&
           std::find(lines.begin(), lines.end(), "zone.enter:m") == lines.end())
        world.Step();
    const auto enter = std::find(lines.begin(), lines.end(), "zone.enter:m");
    ASSERT_NE(enter, lines.end());
    ASSERT_GT(enter - lines.begin(), 0);
    EXPECT_EQ(*(enter - 1), "zone.physics");  // the step that found it
    EXPECT_EQ(*(enter + 1), "m.enter:Zone");
    ASSERT_NE(enter + 2, lines.end());
    EXPECT_EQ(*(enter + 2), "zone.tick");  // the same frame's onTick comes after
}

TEST_F(TriggerTest, LayerMatrixFromSettingsKeepsIgnoredPairsApart) {
    world.assets().Write("settings/physics.json",
                         R"({"gravity": [0, -9.81, 0], "ignore": [["Coin", "Player"]]})");
    BoxCollider& zone = MakeTrigger();
    zone.object().SetLayer(Layer("Coin"));
    SceneObject& player = MakeMover("player", 0.0f, true);
    player.SetLayer(Layer("Player"));
    SceneObject& enemy = MakeMover("enemy", 0.3f, true);
    enemy.SetLayer(Layer("Enemy"));
    world.Step(3);
    EXPECT_EQ(player.GetComponent<ContactLog>()->enters, 0);
    EXPECT_EQ(enemy.GetComponent<ContactLog>()->enters, 1);
    EXPECT_THAT(Journal::Shared().lines, ElementsAre("zone.enter:enemy", "enemy.enter:Zone"));

    // Changing the matrix at run time joins the pair at the next step.
    PhysicsWorld::Of(world.engine()).SetLayersCollide(Layer("Coin"), Layer("Player"), true);
    world.Step(3);
    EXPECT_EQ(player.GetComponent<ContactLog>()->enters, 1);
}

TEST_F(TriggerTest, EnablingReportsWhatIsInsideDisablingIsSilentAndReEnablingEntersAgain) {
    BoxCollider& zone = MakeTrigger();
    zone.SetEnabled(false);
    SceneObject& mover = MakeMover("m", 0.2f, true);
    auto& zoneLog = *zone.GetComponent<ContactLog>();
    world.Step(3);
    EXPECT_EQ(zoneLog.enters, 0);

    zone.SetEnabled(true);
    world.Step(3);
    EXPECT_EQ(zoneLog.enters, 1);

    zone.SetEnabled(false);
    EXPECT_FALSE(zone.inWorld());  // leaves at once
    EXPECT_TRUE(
        PhysicsWorld::Of(world.engine()).OverlapSphere({0, 0, 0}, 0.1f, LayerMask{~0u}).size() ==
        1);
    world.Step(3);
    EXPECT_EQ(zoneLog.exits, 0);
    zone.SetEnabled(true);
    world.Step(3);
    EXPECT_EQ(zoneLog.enters, 2);

    // The same for the other side going inactive and coming back.
    mover.SetActive(false);
    world.Step(3);
    mover.SetActive(true);
    world.Step(3);
    EXPECT_EQ(zoneLog.exits, 0);
    EXPECT_EQ(zoneLog.enters, 3);
    EXPECT_EQ(mover.GetComponent<ContactLog>()->enters, 3);
}

// Destroys or disables things from inside the hooks.
class Vandal : public Component {
public:
    enum class Act { DestroyOther, DisableOwnTrigger, DestroyOwnTrigger } act = Act::DestroyOther;
    int calls = 0;
    void onTriggerEntered(Collider& other) override {
        ++calls;
        Collider* own = GetComponent<Collider>();
        switch (act) {
            case Act::DestroyOther:
                engine().Destroy(other.object());
                break;
            case Act::DisableOwnTrigger:
                own->SetEnabled(false);
                break;
            case Act::DestroyOwnTrigger:
                engine().Destroy(*own);
                break;
        }
    }
    static void Reflect(TypeBuilder<Vandal>&) {}
};

struct VandalCase {
    const char* name;
    Vandal::Act act;
    int vandalCalls;  // reports the trigger's object still hears
    int moverEnters;  // total enters heard by the three movers
};
void PrintTo(const VandalCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerVandalTest : public TriggerTest, public testing::WithParamInterface<VandalCase> {};

TEST_P(TriggerVandalTest, ChangesDuringDeliverySkipTheReportsTheyInvalidate) {
    TypeRegistry::Global().Register<Vandal>("Vandal");
    SceneObject& zone = MakeTrigger().object();
    Vandal& vandal = zone.AddComponent<Vandal>();
    vandal.act = GetParam().act;
    for (int i = 0; i < 3; ++i) MakeMover("m" + std::to_string(i), 0.3f * i, true);
    world.Step(3);  // all three enter in the same step
    EXPECT_EQ(vandal.calls, GetParam().vandalCalls);
    // Movers may be freed by now: count their journal lines.
    const auto& lines = Journal::Shared().lines;
    const auto enters = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("m", 0) == 0 && l.find(".enter") != std::string::npos;
    });
    EXPECT_EQ(enters, GetParam().moverEnters);
    world.Step(10);  // frees what was destroyed; nothing dangles (asan build)
    for (const std::string& line : Journal::Shared().lines)
        EXPECT_EQ(line.find(".exit"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerVandalTest,
    testing::Values(
        // Each destroyed mover never hears its own enter: the trigger side is told first.
        VandalCase{"DestroyOther", Vandal::Act::DestroyOther, 3, 0},
        // The first report disables the trigger: the other two pairs are dropped.
        VandalCase{"DisableOwnTrigger", Vandal::Act::DisableOwnTrigger, 1, 0},
        VandalCase{"DestroyOwnTrigger", Vandal::Act::DestroyOwnTrigger, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, DestroyedTriggerObjectLeavesTheWorldAndTheOtherSideHearsNothingMore) {
    BoxCollider& zone = MakeTrigger();
    SceneObject& mover = MakeMover("m", 0.0f, true);
    world.Step(3);
    ASSERT_EQ(mover.GetComponent<ContactLog>()->enters, 1);
    world.engine().Destroy(zone.object());
    world.Step(5);
    EXPECT_EQ(mover.GetComponent<ContactLog>()->exits, 0);
    EXPECT_EQ(PhysicsWorld::Of(world.engine()).colliderCount(), 1u);
}

}  // namespace

namespace {

TEST_F(TriggerTest, AWeaponFindsStaticPropsAndOtherTriggersButNeverItsOwnFighter) {
    SceneObject& prop = world.Create("prop");
    prop.SetPosition({3, 1, 1});
    prop.AddComponent<BoxCollider>();
    auto& propLog = prop.AddComponent<ContactLog>();
    propLog.label = "prop";
    BoxCollider& zone = MakeTrigger();
    zone.object().SetPosition({6, 1, 1});

    SceneObject& fighter = world.Create("fighter");
    auto& capsule = fighter.AddComponent<CapsuleCollider>();
    capsule.center = {0, 1, 0};
    auto& rb = fighter.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    fighter.AddComponent<Walker>().velocity = {4, 0, 0};
    SceneObject& weapon = world.Create("weapon", &fighter);
    weapon.SetLocalPosition({0, 1, 1});
    auto& blade = weapon.AddComponent<BoxCollider>();
    blade.isTrigger = true;
    blade.size = {1, 1, 1};
    weapon.AddComponent<ContactLog>().label = "weapon";
    EXPECT_EQ(blade.attachedRigidbody(), &rb);

    world.StepSeconds(1.6);  // the weapon sweeps through the prop (x 2.5-3.5), into the zone (5-7)
    const auto& lines = Journal::Shared().lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weapon.enter:prop"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "prop.enter:weapon"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weapon.exit:prop"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weapon.enter:Zone"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "zone.enter:weapon"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "weapon.enter:fighter"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "zone.enter:fighter"),
              lines.end());      // the body
    EXPECT_EQ(propLog.hits, 0);  // kinematic capsule against a static prop: no contact
}

}  // namespace

namespace {

// Trigger pairs are tested for overlap alone: no contact manifold (no contact points, no
// penetration depth) is ever made for them, while they report as before.
TEST_F(TriggerTest, TriggerPairsReportWithoutAnyContactManifold) {
    BoxCollider& zone = MakeTrigger();
    SceneObject& prop = world.Create("prop");
    prop.SetPosition({0.5f, 0, 0});
    prop.AddComponent<BoxCollider>();
    MakeMover("kinematic", -0.5f, true);
    MakeMover("dynamic", 0.0f, false);
    SceneObject& other = world.Create("other");
    other.AddComponent<SphereCollider>().isTrigger = true;
    world.Step(3);
    EXPECT_EQ(zone.GetComponent<ContactLog>()->enters, 4);
    // The solid pairs (dynamic against the prop and the kinematic body) have theirs.
    btDispatcher& dispatcher = *PhysicsWorld::Of(world.engine()).bullet().getDispatcher();
    EXPECT_EQ(dispatcher.getNumManifolds(), 2);
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        EXPECT_TRUE(m.getBody0()->hasContactResponse() && m.getBody1()->hasContactResponse());
    }
}

// Reports each member of a compound body that overlaps, naming that member.
class MemberLog : public Component {
public:
    std::vector<std::pair<std::string, const Collider*>> lines;
    void onTriggerEntered(Collider& other) override { lines.emplace_back("enter", &other); }
    void onTriggerExited(Collider& other) override { lines.emplace_back("exit", &other); }
    static void Reflect(TypeBuilder<MemberLog>&) {}
};

TEST_F(TriggerTest, ACompoundBodysMembersEnterAndLeaveOneByOne) {
    TypeRegistry::Global().Register<MemberLog>("MemberLog");
    SceneObject& body = world.Create("body");
    auto& left = body.AddComponent<SphereCollider>();
    left.center = {-1, 0, 0};
    left.radius = 0.5f;
    auto& right = body.AddComponent<BoxCollider>();
    right.center = {1, 0, 0};
    auto& rb = body.AddComponent<Rigidbody>();
    rb.useGravity = false;
    SceneObject& zone = world.Create("zone");
    zone.SetPosition({0, 0, 0});
    auto& volume = zone.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    volume.size = {3, 1, 1};  // reaches both members
    auto& log = zone.AddComponent<MemberLog>();
    world.Step(3);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], std::make_pair(std::string("enter"), (const Collider*)&left));
    EXPECT_EQ(log.lines[1], std::make_pair(std::string("enter"), (const Collider*)&right));

    zone.SetPosition({2.5f, 0, 0});  // the box member only (x 1.0-2.5 against 0.5-1.5)
    world.Step(3);
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[2], std::make_pair(std::string("exit"), (const Collider*)&left));
}

}  // namespace

namespace {

// Made in the reverse of the report order, so that id order alone would give the opposite.
TEST_F(TriggerTest, OneStepsReportsComeExitsFirstThenEntersThenContacts) {
    SceneObject& ball = MakeMover("ball", 20.0f, false);
    SceneObject& wall = world.Create("wall");
    wall.SetPosition({30.0f, 0, 0});
    wall.AddComponent<BoxCollider>();
    MakeTrigger();
    SceneObject& coming = MakeMover("b", 6.0f, true);
    SceneObject& leaving = MakeMover("a", 0.0f, true);
    world.Step(3);
    Journal::Shared().Clear();
    // In one frame: a leaves the zone, b arrives, and the ball is put against the wall.
    leaving.SetPosition({-6, 0, 0});
    coming.SetPosition({0.2f, 0, 0});
    ball.SetPosition({29.0f, 0, 0});
    world.Step(1);
    EXPECT_THAT(Journal::Shared().lines, ElementsAre("zone.exit:a", "a.exit:Zone", "zone.enter:b",
                                                     "b.enter:Zone", "ball.hit:wall"));
}

}  // namespace

namespace {

// A trigger two levels below an object that gets a body later belongs to that body from then on,
// so it never pairs with the body's own shape; while the body is off, the pair is back.
TEST_F(TriggerTest, ATriggerBelowAnObjectFollowsTheBodyItGetsAndLoses) {
    SceneObject& fighter = world.Create("fighter");
    fighter.AddComponent<BoxCollider>().size = Vec3(4.0f);
    SceneObject& hand = world.Create("hand", &fighter);
    SceneObject& blade = world.Create("blade", &hand);
    blade.AddComponent<SphereCollider>().isTrigger = true;
    auto& log = blade.AddComponent<ContactLog>();
    log.label = "blade";
    world.Step(3);
    EXPECT_EQ(log.enters, 1);  // the static box, before there is a body

    auto& body = fighter.AddComponent<Rigidbody>();
    body.isKinematic = true;  // rebuilt at the next step
    world.Step(3);
    EXPECT_EQ(blade.GetComponent<SphereCollider>()->attachedRigidbody(), &body);
    EXPECT_EQ(log.exits, 1);

    body.SetEnabled(false);
    world.Step(3);
    EXPECT_EQ(log.enters, 2);  // the box is a static collider on its own again

    body.SetEnabled(true);  // joins as it is, no rebuild
    world.Step(3);
    EXPECT_EQ(log.exits, 2);
    EXPECT_EQ(log.enters, 2);
}

}  // namespace
