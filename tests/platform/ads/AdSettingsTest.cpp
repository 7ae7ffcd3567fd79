// Reading the ad settings: the shipped file, a player's override merged over it, and bad values
// refused with the file and field named while the shipped values stay.
#include <gtest/gtest.h>

#include "platform/ads/AdSettings.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

const std::filesystem::path kShipped =
    std::filesystem::path(PROPSTORM_ASSET_DIR) / "settings" / "ads.json";

// An empty override path has to pass silently, so the error count must stay zero. The values
// checked below are pinned to the shipped ads.json, and an edit there needs the same edit here.
TEST(AdSettings, TheShippedFileLoadsWithoutComplaint) {
    test::LogCapture log;
    const AdSettings s = AdSettings::Load(kShipped, {});
    EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
    EXPECT_DOUBLE_EQ(s.fillRate, 0.9);
    EXPECT_DOUBLE_EQ(s.loadLatency, 1.5);
    EXPECT_EQ(s.faults.rewardedOrder, RewardedOrder::RewardThenClose);
}

TEST(AdSettings, AnOverrideReplacesOnlyTheFieldsItNames) {
    // loadLatency and rewardType are set here and left out of the JSON, so finding them unchanged
    // shows that Parse starts from the base it is given.
    AdSettings base;
    base.loadLatency = 2.0;
    base.rewardType = "gems";
    // Merging goes field by field, even inside a nested object: "reward" names only the amount, so
    // the type stays "gems" while the amount becomes 5. A fillRate of 0 is a real value at the end
    // of its range, not a missing one.
    const auto s = AdSettings::Parse(R"({"fillRate": 0, "reward": {"amount": 5},
        "faults": {"neverDeliver": ["closed", "rewarded"], "rewardedOrder": "closeThenReward"}})",
                                     "ads.json", base);
    ASSERT_TRUE(s) << s.error();
    EXPECT_DOUBLE_EQ(s->fillRate, 0.0);
    EXPECT_DOUBLE_EQ(s->loadLatency, 2.0);
    EXPECT_EQ(s->rewardType, "gems");
    EXPECT_DOUBLE_EQ(s->rewardAmount, 5.0);
    EXPECT_TRUE(s->faults.neverDeliver.Has(AdEventKind::Closed));
    EXPECT_TRUE(s->faults.neverDeliver.Has(AdEventKind::Rewarded));
    EXPECT_FALSE(s->faults.neverDeliver.Has(AdEventKind::Loaded));
    EXPECT_EQ(s->faults.rewardedOrder, RewardedOrder::CloseThenReward);
}

TEST(AdSettings, BadValuesAreRefusedNamingTheFileAndField) {
    struct Case {
        const char* text;
        const char* message;  // part of the error
    };
    // The rows cover syntax, type, range, unknown names and a rule between two fields (maxHeight
    // 40 under minHeight 60). Field names are case-sensitive, so "fillrate" is unknown. 1e39 fits
    // a double and is refused as a field value, while 1e400 exceeds the double range and already
    // fails as a number overflow.
    for (const Case& c : std::vector<Case>{
             {R"({"fillRate": 1.5})", "ads.json: fillRate: expected a number from 0 to 1"},
             {R"({"fillRate": true})", "fillRate: expected a number"},
             {R"({"loadLatency": -1})", "loadLatency: expected a number from 0 to 3600"},
             {R"({"showLength": 1e39})", "showLength: expected a number"},
             {R"({"closeDelay": 1e400})", "number overflow"},
             {R"({"fillrate": 1})", "ads.json: fillrate: unknown field"},
             {R"({"faults": {"noFil": true}})", "ads.json: faults.noFil: unknown field"},
             {R"({"faults": {"noFill": "yes"}})", "faults.noFill: expected true or false"},
             {R"({"faults": {"neverDeliver": ["close"]}})",
              "faults.neverDeliver[0]: expected one of"},
             {R"({"faults": {"deliverTwice": "closed"}})", "faults.deliverTwice: expected a list"},
             {R"({"faults": {"rewardedOrder": "sideways"}})", "faults.rewardedOrder: expected"},
             {R"({"banner": {"minHeight": 60, "maxHeight": 40}})", "banner.maxHeight: 40 is below"},
             {R"({"banner": {"widthRatio": -0.1}})", "banner.widthRatio: expected a number"},
             {R"({"reward": {"type": ""}})", "reward.type: expected a name of 1 to 64 bytes"},
             {R"({"reward": []})", "reward: expected an object"},
             {R"([1])", "ads.json: expected an object at the top"},
             {R"({"fillRate": )", "ads.json: line 1"},
         }) {
        const auto s = AdSettings::Parse(c.text, "ads.json", AdSettings{});
        // This has to stop the test, because error() may only be read when Parse returned no
        // value.
        ASSERT_FALSE(s) << c.text;
        EXPECT_NE(s.error().find(c.message), std::string::npos) << c.text << "\n" << s.error();
    }
}

TEST(AdSettings, ABadOverrideLogsOneErrorAndKeepsTheShippedValues) {
    test::TempDir dir;
    const auto shipped = dir.Write("shipped.json", R"({"loadLatency": 2, "fillRate": 0.5})");
    // loadLatency 0.1 would be accepted by itself. The refused fillRate of 7 discards the whole
    // override, so the result keeps 2.0 as well as 0.5.
    const auto override = dir.Write("ads.json", R"({"loadLatency": 0.1, "fillRate": 7})");
    test::LogCapture log;
    const AdSettings s = AdSettings::Load(shipped, override);
    EXPECT_DOUBLE_EQ(s.loadLatency, 2.0);
    EXPECT_DOUBLE_EQ(s.fillRate, 0.5);
    EXPECT_EQ(log.CountAt("error"), 1) << log.Text();
    EXPECT_TRUE(log.HasError("ads.json: fillRate")) << log.Text();
    EXPECT_TRUE(log.HasError("shipped values kept")) << log.Text();

    // A good override applies; an absent one changes nothing and says nothing.
    dir.Write("ads.json", R"({"loadLatency": 0.25})");
    // The override was rewritten under the same path, so getting 0.25 shows that Load reads the
    // file again on each call.
    EXPECT_DOUBLE_EQ(AdSettings::Load(shipped, override).loadLatency, 0.25);
    // Drops the error logged by the first load, so that the count below covers only the absent
    // override.
    log.Clear();
    EXPECT_DOUBLE_EQ(AdSettings::Load(shipped, dir / "absent.json").loadLatency, 2.0);
    EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
}

TEST(AdSettings, AMissingOrBadShippedFileGivesTheBuiltInDefaults) {
    test::TempDir dir;
    // Unlike an absent override, an absent shipped file is an error. A negative showLength makes
    // the second file fail in validation instead of on opening.
    for (const auto& path : {dir / "none.json", dir.Write("bad.json", R"({"showLength": -5})")}) {
        test::LogCapture log;
        const AdSettings s = AdSettings::Load(path, {});
        // Compared with a fresh AdSettings instead of a number, so the test holds when the
        // built-in default changes.
        EXPECT_DOUBLE_EQ(s.showLength, AdSettings{}.showLength);
        EXPECT_TRUE(log.HasError(path.filename().string())) << log.Text();
    }
}

}  // namespace
