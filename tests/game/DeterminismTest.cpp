// The same seed and the same input give the same round, frame by frame: the game scene played by
// the autopilot twice from fresh engines, and once more after the scene was loaded again, gives
// the same per-frame hashes of every object's transform and every fighter's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <xxhash.h>

#include "fighters/Character.h"
#include "game/Autopilot.h"
#include "game/RegisterGameTypes.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Random.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/StateHash.h"
#include "platform/ui/Ui.h"
#include "round/GameManager.h"
#include "screens/GameplayScreen.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

constexpr int kFrames = 60 * 60;  // the countdown and the whole round, at most
constexpr std::uint64_t kSeed = 11;

// The game scene as shipped, with the pool the loading scene would have left behind.
class Round {
public:
    Round() {
        RegisterGameTypes();
        std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(world.assets().path() / "scenes/Game.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        scene["objects"].insert(scene["objects"].begin(),
                                nlohmann::json::parse(R"({"name": "Pool", "components": [{"type": "ObjectPooler",
                                   "itemsToPool": [{"objectToPool": {"prefab": "Coin"}, "amountToPool": 24}]}]})"));
        world.assets().Write("scenes/GameWithPool.json", scene.dump());
        SoundOf(world.engine()).LoadClips(world.assets().path() / "sounds");
        Ui::Install(world.engine());
    }

    // Plays from a fresh load of the scene at level 1; one hash per frame.
    std::vector<std::uint64_t> Play() {
        PrefsStore& prefs = world.engine().prefs();
        EXPECT_TRUE(prefs.SetInt(GameKeys::CURRENT_LEVEL, 0));
        EXPECT_TRUE(prefs.SetInt(GameKeys::FAKE_CURRENT_LEVEL, 1));
        // A round that moved and spun stores the hint as seen; every play starts as the first.
        EXPECT_TRUE(prefs.SetInt(GameplayScreen::HINT_DONE_KEY, 0));
        Random::Global().Seed(kSeed);
        world.engine().LoadScene("GameWithPool");
        Autopilot pilot;
        std::vector<std::uint64_t> hashes;
        // Until the round is over (the pilot would then tap the popup and leave the scene).
        for (int frame = 0; frame < kFrames; ++frame) {
            pilot.BeforeFrame(world.engine());
            world.Step();
            hashes.push_back(FrameHash());
            if (GameManager* round = GameManager::Instance();
                round && round->roundState() == GameManager::RoundState::End) {
                ended = true;
                break;
            }
        }
        EXPECT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
        return hashes;
    }

    std::uint64_t FrameHash() {
        std::uint64_t parts[2] = {TransformHash(world.engine()), 0};
        XXH64_state_t* state = XXH64_createState();
        XXH64_reset(state, 0);
        for (Character* fighter : world.engine().FindAll<Character>()) {
            const auto fighterState = fighter->state();
            const float charge = fighter->_ultimate->Charge();
            const bool ultimate = fighter->_ultimate->enabled();
            XXH64_update(state, &fighterState, sizeof fighterState);
            XXH64_update(state, &charge, sizeof charge);
            XXH64_update(state, &ultimate, sizeof ultimate);
        }
        parts[1] = XXH64_digest(state);
        XXH64_freeState(state);
        return XXH64(parts, sizeof parts, 0);
    }

    test::TestWorld world;
    bool ended = false;
};

// The first frame at which two runs part, or -1.
int FirstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return static_cast<int>(i);
    return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

TEST(DeterminismTest, ASeededRoundPlaysTheSameTwiceAndAfterAReload) {
    std::vector<std::uint64_t> first;
    {
        Round round;
        first = round.Play();
        EXPECT_TRUE(round.ended) << "the test should cover a whole round; give it more frames";
    }
    Round round;
    const std::vector<std::uint64_t> second = round.Play();
    EXPECT_EQ(FirstDifference(first, second), -1) << "a fresh engine plays the seeded round differently";
    const std::vector<std::uint64_t> reloaded = round.Play();
    EXPECT_EQ(FirstDifference(first, reloaded), -1) << "the same round differs after the scene was loaded again";
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace ps
