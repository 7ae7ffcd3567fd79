// Shared set-up of the start-up, loading and analytics tests: a test world holding a copy of the
// shipped assets (prefabs, texts, sounds), English texts, and services of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/RegisterGameTypes.h"
#include "platform/core/Device.h"
#include "platform/services/PlatformServices.h"
#include "support/TestWorld.h"

namespace ps::test {

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        Device::SetLanguageOverride("en");
    }

    Engine& engine() { return world.engine(); }
    PlatformServices& Install(PlatformServices::Config config = {}) {
        return PlatformServices::Install(engine(), std::move(config));
    }
    void WriteScene(const std::string& name, const std::string& json) {
        world.assets().Write("scenes/" + name + ".json", json);
    }

    // Names of the scenes activated so far, each with the game time it became active at.
    struct Activation {
        std::string scene;
        double time;
    };
    void RecordActivations() {
        engine().OnSceneActivated.Subscribe([this](const std::string& name) {
            activations.push_back({name, engine().time().time()});
        });
    }
    // Steps until `scene` has been activated `count` times or `limit` seconds have passed;
    // returns the game time of that activation (or -1).
    double StepUntilActive(const std::string& scene, double limit, int count = 1) {
        const double end = engine().time().realTime() + limit;
        while (engine().time().realTime() < end) {
            int seen = 0;
            for (const auto& a : activations)
                if (a.scene == scene && ++seen == count) return a.time;
            world.Step();
        }
        return -1.0;
    }

    TestWorld world;
    std::vector<Activation> activations;
};

}  // namespace ps::test
