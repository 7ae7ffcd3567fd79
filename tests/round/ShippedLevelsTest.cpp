// The levels the game ships (assets/prefabs/levels/): each loads, is complete and says truly
// which props it counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "arena/Barrel.h"
#include "arena/DropableCoin.h"
#include "arena/LootContainer.h"
#include "arena/Prop.h"
#include "game/RegisterGameTypes.h"
#include "platform/audio/SoundSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "round/Level.h"
#include "round/LevelsController.h"
#include "support/ShippedLevels.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

using test::ShippedLevels;

class ShippedLevelsTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        // Files the world already has in its folder are overwritten; without that option the copy
        // would throw on the first one that exists. The clips are loaded from the copy, so this
        // has to come first.
        std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        SoundOf(world.engine()).LoadClips(world.assets().path() / "sounds");
    }
    test::TestWorld world;
};

TEST_F(ShippedLevelsTest, EveryLevelLoadsAndCountsThePropsItLists) {
    const std::vector<std::string> levels = ShippedLevels();
    // Guards the loops below, which would pass without checking anything if the list came back
    // empty.
    ASSERT_GE(levels.size(), 6u);
    std::string objects, ids;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Each object ends in a comma because the pool and the registry follow in the scene, while
        // the ids are joined without a trailing one. Levels start switched off, leaving it to the
        // registry to switch one on.
        objects += R"({"id": ")" + levels[i] + R"(", "prefab": "levels/)" + levels[i] +
                   R"(", "active": false},)";
        ids += (i ? ", \"" : "\"") + levels[i] + "\"";
    }
    // Every pass loads the scene afresh with all the levels in it and uses the test index to pick
    // level i.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        world.LoadScene("Game", R"({"objects": [)" + objects + R"(
          {"name": "Pool", "components": [{"type": "ObjectPooler"}]},
          {"name": "Levels", "components": [{"type": "LevelsController", "_levels": [)" +
                                    ids + R"(], "_testCurrentLevel": )" + std::to_string(i) +
                                    "}]}]}");
        LevelsController& registry = *world.engine().FindFirst<LevelsController>();
        EXPECT_EQ(registry.LevelsAmount(), static_cast<int>(levels.size()));
        // There is no round controller in this scene, so the test calls Init itself. The frame
        // after it lets the chosen level begin before its count is read.
        registry.Init();
        world.Step();
        Level& level = *registry.currentLevel();
        SceneObject& root = level.object();

        // What the level lists is what authoring would list, and all of it is counted.
        const std::vector<Ref<Prop>> listed = level._props;
        // GetProps refills _props in place, hence the copy taken above. The comparison covers
        // order as well as content.
        level.GetProps();
        EXPECT_EQ(listed, level._props);
        EXPECT_EQ(level.propsAmount(), static_cast<int>(listed.size()));

        // 20 to 100 props (each break rebuilds navigation tiles) with barrels among them, every
        // one complete, all on the floor.
        std::vector<Prop*> props;
        // Looks only at direct children of "Props"; one without a Prop component is skipped.
        for (SceneObject* o : root.FindChild("Props")->children())
            if (Prop* p = o->GetComponent<Prop>()) props.push_back(p);
        const auto barrels = std::count_if(props.begin(), props.end(), [](Prop* p) {
            return p->object().GetComponent<Barrel>() != nullptr;
        });
        EXPECT_GE(props.size(), 20u);
        EXPECT_LE(props.size(), 100u);
        EXPECT_GE(barrels, 2);
        // Each prop is either counted or a barrel: 30 counted and 4 barrels need exactly 34 props.
        // A prop missing from the level's list would break the sum.
        EXPECT_EQ(static_cast<std::size_t>(level.propsAmount() + barrels), props.size());
        for (Prop* p : props) {
            SCOPED_TRACE(p->object().name());
            EXPECT_EQ(p->object().position().y, 0.0f);
            EXPECT_TRUE(p->_mainMeshRenderer && p->_col && p->_lootContainer);
            EXPECT_TRUE(p->_lootContainer->_coinPrefab);
            EXPECT_FALSE(p->_destroyEffects.empty());
            // A list that isn't empty can still hold a reference to nothing, so each entry is
            // checked too.
            for (const Ref<SceneObject>& effect : p->_destroyEffects) EXPECT_TRUE(effect);
            // A null clip means the prop names a sound that is not among the loaded ones.
            EXPECT_NE(SoundOf(world.engine()).FindClip(p->_destroySound), nullptr);
        }
        // The floor at height 0, and the spawn points the fighters start from.
        SceneObject* floor = root.FindChild("Floor");
        // Stops the test here if there is no floor, since the next lines dereference it.
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(floor->position().y, 0.0f);
        EXPECT_TRUE(floor->GetComponent<Collider>());
        for (const char* spawn : {"Spawns/Player Spawn", "Spawns/Fighter Spawn 1",
                                  "Spawns/Fighter Spawn 2", "Spawns/Fighter Spawn 3"})
            EXPECT_NE(root.FindChild(spawn), nullptr) << spawn;
    }
}

TEST_F(ShippedLevelsTest, LevelsLookDifferentAndCoinsLieOnTheirFloor) {
    // Equal values collapse in a set, so a set as large as the number of levels proves that no two
    // levels share a value.
    std::set<std::vector<float>> floors, walls;
    std::set<std::vector<int>> mixes;
    const auto* coin = (*world.engine().prefabs().Load("Coin"))->GetComponent<DropableCoin>();
    for (const std::string& name : ShippedLevels()) {
        SCOPED_TRACE(name);
        auto level = world.engine().prefabs().Load("levels/" + name);
        ASSERT_TRUE(level) << level.error();
        const Color f = (*level)->FindChild("Floor")->GetComponent<MeshRenderer>()->color;
        // The first wall stands for the level's wall colour, so "Walls" must have at least one
        // child.
        const Color w =
            (*level)->FindChild("Walls")->children().front()->GetComponent<MeshRenderer>()->color;
        floors.insert({f.r, f.g, f.b});
        walls.insert({w.r, w.g, w.b});
        std::vector<int> mix(4, 0);  // crates, vases, crystals, barrels
        for (SceneObject* o : (*level)->FindChild("Props")->children()) {
            static const std::vector<std::string> kinds = {"Crate", "Vase", "Crystal", "Barrel"};
            // Matches the start of the name, so "Crate 7" counts as a crate. None of the four
            // words begins with another, so an object adds to one count at most.
            for (std::size_t k = 0; k < kinds.size(); ++k)
                if (o->name().rfind(kinds[k], 0) == 0) ++mix[k];
        }
        // Two mixes differ as soon as one of the four counts does: 10, 5, 3, 2 and 10, 5, 2, 2 are
        // distinct.
        mixes.insert(mix);
        // A coin's flight ends at its template's landing height: a coin's radius above the floor.
        EXPECT_GE(coin->_landingHeight, (*level)->FindChild("Floor")->position().y);
        // With the floor at 0, landing heights from 0 to 0.5 pass.
        EXPECT_LE(coin->_landingHeight, (*level)->FindChild("Floor")->position().y + 0.5f);
    }
    const std::size_t count = ShippedLevels().size();
    // With six levels, two sharing a floor colour would leave five entries and fail here.
    EXPECT_EQ(floors.size(), count);
    EXPECT_EQ(walls.size(), count);
    EXPECT_EQ(mixes.size(), count);
}

}  // namespace
}  // namespace ps
