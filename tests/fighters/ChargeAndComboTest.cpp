// Charge thresholds, the indicator and the combo window, on small hand-built objects.
#include <gtest/gtest.h>

#include "fighters/ComboController.h"
#include "fighters/FighterTestSupport.h"
#include "fighters/UltimateAttack.h"

using namespace ps;
using namespace ps::test;

namespace {

// Wires an ultimate to an indicator with its two child objects and counts how often OnCharge is
// raised. The tests call AddCharge directly, with no fighter or weapon involved.
class ChargeTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterFighterTestTypes();
        SceneObject& root = world.Create("Ultimate");
        indicator = &world.Create("Indicator").AddComponent<UnltimateIndicator>();
        indicator->_back = &world.Create("Back", &indicator->object());
        indicator->_indicator = &world.Create("Fill", &indicator->object());
        ultimate = &root.AddComponent<UltimateAttack>();
        // The links are set before the first step, because that step runs onBegin, which already
        // expects them.
        ultimate->_indicator = indicator;
        ultimate->OnCharge.Subscribe([this] { ++charges; });
        world.Step();
    }
    float FillScale() const { return indicator->_indicator->localScale().x; }

    TestWorld world;
    UnltimateIndicator* indicator = nullptr;
    UltimateAttack* ultimate = nullptr;
    int charges = 0;
};

// The fill's width is 0.8 times the charge fraction at the points checked, 0.4 at 50 and 0.8 at
// 100, but an empty bar shows 0.2 instead of 0.
TEST_F(ChargeTest, ChargeCapsAtAHundredAndReportsEveryIncreaseThere) {
    EXPECT_FALSE(ultimate->enabled());  // off from its own onBegin
    EXPECT_FLOAT_EQ(FillScale(), 0.2f);
    ultimate->AddCharge(40);
    ultimate->AddCharge(10);
    EXPECT_FLOAT_EQ(ultimate->Charge(), 50.0f);
    EXPECT_EQ(charges, 0);
    EXPECT_FLOAT_EQ(FillScale(), 0.4f);
    ultimate->AddCharge(45);
    // 50 + 45 = 95 raises nothing; another 10 would make 105, is cut to 100 and raises OnCharge
    // for the first time.
    ultimate->AddCharge(10);
    EXPECT_FLOAT_EQ(ultimate->Charge(), 100.0f);
    EXPECT_EQ(charges, 1);
    EXPECT_FLOAT_EQ(FillScale(), 0.8f);
    EXPECT_FALSE(indicator->_indicator->activeSelf());  // the fill hides when full
    // The bar is already full and the value cannot change, yet the event is raised again.
    ultimate->AddCharge(5);
    EXPECT_FLOAT_EQ(ultimate->Charge(), 100.0f);
    EXPECT_EQ(charges, 2);
    indicator->ResetIndicator();
    EXPECT_TRUE(indicator->_indicator->activeSelf());
    EXPECT_FLOAT_EQ(FillScale(), 0.2f);
}

class ComboTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterFighterTestTypes();
        combo = &world.Add<ComboController>("Combo");
        combo->OnScoreChanged.Subscribe([this](Character*, float s) { scores.push_back(s); });
        world.engine().Frame(kEighth);
    }
    // Frames of 1/8 s keep every game time exact in binary, so the boundary frame is exact.
    static constexpr double kEighth = 0.125;
    // Eight calls' worth make exactly one second of game time, with no rounding to blur the limit.
    void StepEighths(int n) {
        for (int i = 0; i < n; ++i) world.engine().Frame(kEighth);
    }
    TestWorld world;
    ComboController* combo = nullptr;
    std::vector<float> scores;
};

// The score is reported either way; the second argument only decides whether a combo window opens.
TEST_F(ComboTest, HitsOutsideTheUltimateOpenNoWindow) {
    combo->OnEnemyDeath(5.0f, false);
    EXPECT_EQ(scores, std::vector<float>{5.0f});
    EXPECT_FALSE(combo->windowOpen());
}

TEST_F(ComboTest, WindowClosesAtTheFirstFrameEndMoreThanOneSecondAfterTheLastHit) {
    combo->OnEnemyDeath(5.0f, true);
    EXPECT_TRUE(combo->windowOpen());
    StepEighths(4);
    combo->OnEnemyDeath(5.0f, true);  // 0.5 s later: no second window, the window moves on
    StepEighths(8);                   // exactly 1.0 s after the last hit: still open
    EXPECT_TRUE(combo->windowOpen());
    // 1.125 s after the last hit, the first frame end past the limit. The counter then stands at
    // 1, since the hit that opened the window is not counted as a combo.
    StepEighths(1);
    EXPECT_FALSE(combo->windowOpen());
    EXPECT_EQ(combo->comboCounter(), 1);
}

TEST_F(ComboTest, FrozenGameTimeNeverClosesTheWindow) {
    combo->OnEnemyDeath(5.0f, true);
    world.engine().time().SetTimeScale(0.0f);
    // Five seconds of frames pass, but at scale 0 they add no game time, and the window is
    // measured in game time.
    world.StepSeconds(5);
    EXPECT_TRUE(combo->windowOpen());
}

}  // namespace
