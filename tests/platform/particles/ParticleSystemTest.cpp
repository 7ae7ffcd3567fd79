/*
 * Tests ParticleSystem as a component in a running TestWorld: how activation, the Play and Stop
 * operations and the time scale control its simulation, and how its settings arrive from an asset
 * file or inline scene data. Systems that can run are listed by the engine's ParticleSystemRunner,
 * so several tests check that list as well as the particle count. A final test loads the real
 * effect files from the asset directory.
 */
#include <gtest/gtest.h>

#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleSystemRunner.h"
#include "platform/particles/ParticleTypes.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

#include <filesystem>
#include <fstream>

using namespace ps;

namespace {

class ParticleSystemTest : public testing::Test {
protected:
    // Scene data refers to components by type name, so the particle types are registered before
    // any test body runs.
    void SetUp() override { RegisterParticleTypes(); }

    // Fields are set while the object is inactive, as a scene load does, then it wakes up.
    ParticleSystem& Make(const std::string& name, const std::string& asset, bool playOnAwake = true) {
        SceneObject& object = world.Create(name);
        // The asset path has to be in place when the component wakes, and an active object would
        // wake it inside AddComponent, before the path is set.
        object.SetActive(false);
        auto& ps = object.AddComponent<ParticleSystem>();
        ps.asset = asset;
        ps.playOnAwake = playOnAwake;
        object.SetActive(true);
        return ps;
    }
    // A steady emitter: 60 particles a second that live 10 s, so counts only grow.
    ParticleSystem& Steady(const std::string& name, bool playOnAwake = true) {
        world.assets().Write("effects/steady.json",
                             R"({"rateOverTime": 60, "lifetime": 10, "startSpeed": 1})");
        return Make(name, "effects/steady.json", playOnAwake);
    }
    // A system may have no simulation, for example when its file could not be loaded; that counts
    // as zero particles so that tests can compare without a null check.
    static std::size_t Count(const ParticleSystem& ps) {
        return ps.simulation() ? ps.simulation()->Count() : 0;
    }

    test::TestWorld world;
};

TEST_F(ParticleSystemTest, PlayOnAwakeEmitsAtTheObjectsWorldPosition) {
    auto& ps = Steady("Fx");
    ps.object().SetPosition({3, 0, 0});
    world.StepSeconds(0.5);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsLooping());
    // 60 per second for 0.5 s makes 30; the tolerance of 2 allows for where the frame boundaries
    // fall.
    EXPECT_NEAR(static_cast<double>(Count(ps)), 30.0, 2.0);
    for (const Vec3& p : ps.simulation()->Positions()) EXPECT_NEAR(p.x, 3.0f, 0.5f);  // 1 m/s, <= 0.5 s old
    const auto& systems = ParticleSystemRunner::Of(world.engine()).Systems();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0], &ps);
}

TEST_F(ParticleSystemTest, WithoutPlayOnAwakeItWaitsForThePlayOperation) {
    auto& ps = Steady("Fx", false);
    world.StepSeconds(0.2);
    EXPECT_EQ(Count(ps), 0u);
    // Calls Play through the reflected type by its name rather than as a C++ method, so this also
    // checks that the operation is registered.
    ps.type()->FindOperation("Play")->operator()(ps);
    world.StepSeconds(0.2);
    EXPECT_GT(Count(ps), 0u);
}

TEST_F(ParticleSystemTest, StopEndsEmissionButLetsParticlesLive) {
    auto& ps = Steady("Fx");
    world.StepSeconds(0.3);
    ps.type()->FindOperation("Stop")->operator()(ps);
    // Taken right after stopping. The particles live 10 s, so in the next 0.3 s none may die and a
    // changed count could only mean further emission.
    const std::size_t left = Count(ps);
    world.StepSeconds(0.3);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    EXPECT_EQ(Count(ps), left);
}

TEST_F(ParticleSystemTest, DeactivatingTheObjectStopsAndClears) {
    auto& ps = Steady("Fx");
    world.StepSeconds(0.3);
    ps.object().SetActive(false);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(Count(ps), 0u);
    // Deactivation must also take the system off the runner's list, otherwise it would still be
    // updated.
    EXPECT_TRUE(ParticleSystemRunner::Of(world.engine()).Systems().empty());
    ps.Play();  // not active: ignored
    world.StepSeconds(0.3);
    EXPECT_EQ(Count(ps), 0u);
    ps.object().SetActive(true);  // play on awake again
    world.StepSeconds(0.2);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_GT(Count(ps), 0u);
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesParticles) {
    auto& ps = Steady("Fx");
    world.StepSeconds(0.3);
    const std::size_t count = Count(ps);
    const Vec3 first = ps.simulation()->Positions()[0];
    world.engine().time().SetTimeScale(0.0f);
    world.StepSeconds(0.5);
    EXPECT_EQ(Count(ps), count);
    // Exact equality is intended: with scaled time standing still the particles must not move at
    // all, even though frames go on.
    EXPECT_EQ(ps.simulation()->Positions()[0], first);
}

TEST_F(ParticleSystemTest, InlineConfigFromSceneDataAndBadInlineFieldsFailTheLoad) {
    world.LoadScene("Fx", R"({"objects": [{"name": "Burst", "components": [
        {"type": "ParticleSystem", "config": {"looping": false, "rateOverTime": 0, "duration": 1,
                                              "bursts": [{"time": 0, "count": 7}]}}]}]})");
    auto* ps = world.engine().FindFirst<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // The burst is due at time 0, so a single step must emit all seven.
    world.Step();
    EXPECT_EQ(Count(*ps), 7u);
    EXPECT_FALSE(ps->IsLooping());

    world.assets().Write("scenes/Bad.json", R"({"objects": [{"name": "Burst", "components": [
        {"type": "ParticleSystem", "config": {"bursts": [{"time": 0, "count": -3}]}}]}]})");
    // Validation returns its findings as text instead of loading the scene, and the text has to
    // name both the scene file and the indexed field.
    const std::string error = world.engine().ValidateScene("Bad");
    EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("bursts[0].count"), std::string::npos) << error;
}

TEST_F(ParticleSystemTest, BadEmitterFileIsLoggedOnceNamingFileAndFieldAndStaysInert) {
    world.assets().Write("effects/bad.json", R"({"lifetime": -1})");
    world.assets().Write("effects/huge.json", "{\"lifetime\": 1,\n \"startSpeed\": 1e400}");
    // Capturing starts before the systems are made, because their messages may appear as soon as
    // they wake.
    test::CapturedLog log;
    auto& a = Make("A", "effects/bad.json");
    // Uses the same bad file as A, yet the log may hold only one message for it.
    auto& b = Make("B", "effects/bad.json");
    auto& missing = Make("C", "effects/none.json");
    auto& huge = Make("D", "effects/huge.json");
    world.Step(2);
    // An explicit Play on a system without a valid config must neither start it nor log the error
    // again.
    a.Play();
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(huge.IsValid());
    EXPECT_EQ(log.Count("effects/bad.json: field 'lifetime'"), 1u) << log.Text();
    EXPECT_EQ(log.Count("effects/none.json: cannot open"), 1u) << log.Text();
    EXPECT_EQ(log.Count("effects/huge.json: line 2, column"), 1u) << log.Text();
    EXPECT_EQ(log.Count("startSpeed: number overflow"), 1u) << log.Text();
    EXPECT_TRUE(ParticleSystemRunner::Of(world.engine()).Systems().empty());
}

TEST(ShippedEffects, EveryEffectFileLoads) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PROPSTORM_ASSET_DIR "/effects")) {
        std::ifstream in(entry.path());
        // With exceptions switched off, a syntax error yields a discarded value, so the failure
        // can name the file.
        const Json json = Json::parse(in, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << entry.path();
        const auto config = ParticleEmitterConfig::FromJson(json);
        EXPECT_TRUE(config.has_value()) << entry.path() << ": " << config.error();
        ++files;
    }
    // Without this, an empty directory would pass, since the loop would check nothing.
    EXPECT_GE(files, 4);
}

}  // namespace
