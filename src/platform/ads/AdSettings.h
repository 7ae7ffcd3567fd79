// AdSettings: how the local ad service behaves — fill rate, latencies, show length, the reward,
// the banner's height rule and the fault modes that tests and demos switch on. Read from the
// shipped assets/settings/ads.json, then from an optional ads.json in the player's data
// directory, whose fields replace the shipped ones one by one (objects merge field by field).
// Every number is checked (finite, within its limits) and unknown fields are refused, naming
// the file and the field. A bad shipped file logs and gives the built-in defaults; a bad
// override logs one error and keeps the shipped values. Plain value type; any thread.
//
// File format (every field optional; docs/ads.md explains each):
//   { "fillRate": 1, "initLatency": 0.5, "loadLatency": 1, "showLength": 5, "closeDelay": 0.5,
//     "reward": {"type": "coins", "amount": 1},
//     "banner": {"widthRatio": 0.15625, "minHeight": 50, "maxHeight": 90},
//     "faults": {"noFill": false, "failFirstLoad": false, "neverDeliver": ["closed"],
//                "deliverTwice": ["rewarded"], "rewardedOrder": "rewardThenClose",
//                "afterDestroy": false} }
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ps {

// The events a fault mode can pick out, across all formats.
enum class AdEventKind : std::uint8_t {
    Initialized,  // Initialize / InitializeMediation completion
    Loaded,
    FailedToLoad,
    Opening,
    Started,  // rewarded video only
    FailedToShow,
    Rewarded,
    Closed,
};
inline constexpr int kAdEventKinds = 8;
const char* AdEventKindName(AdEventKind kind);
std::optional<AdEventKind> AdEventKindFromName(std::string_view name);

// A set of AdEventKind, bit n for kind n.
struct AdEventSet {
    std::uint32_t bits = 0;
    bool Has(AdEventKind k) const { return (bits >> static_cast<int>(k)) & 1u; }
    void Add(AdEventKind k) { bits |= 1u << static_cast<int>(k); }
};

// When a rewarded video that was watched to the end reports its reward and its close.
enum class RewardedOrder {
    RewardThenClose,  // reward at the end of the video, closed closeDelay later
    Together,         // reward and closed at the same moment, so in one frame
    CloseThenReward,  // closed at the end of the video, the reward closeDelay later
};

struct AdFaults {
    bool noFill = false;         // every load fails with "no fill"
    bool failFirstLoad = false;  // the run's first load of each format fails (network)
    AdEventSet neverDeliver;     // these callbacks never come
    AdEventSet deliverTwice;     // these callbacks come twice
    RewardedOrder rewardedOrder = RewardedOrder::RewardThenClose;
    bool afterDestroy = false;  // events of a destroyed ad are still delivered
};

struct AdSettings {
    double fillRate = 1.0;     // [0..1] chance that a load finds an ad
    double initLatency = 0.5;  // [s, 0..3600] Initialize / InitializeMediation to completion
    double loadLatency = 1.0;  // [s, 0..3600] Load to loaded / failed
    double showLength = 5.0;   // [s, 0..3600] Show to the end of the ad
    double closeDelay = 0.5;   // [s, 0..3600] rewarded: between the reward and the close
    std::string rewardType = "coins";  // [1..64 bytes]
    double rewardAmount = 1.0;         // [0..1e6]
    // Adaptive banner height in density-independent pixels (160 dpi):
    // clamp(screen width in dp * widthRatio, minHeight, maxHeight).
    double bannerWidthRatio = 0.15625;  // [0..1]
    double bannerMinHeight = 50.0;      // [dp, 0..1000]
    double bannerMaxHeight = 90.0;      // [dp, minHeight..1000]
    AdFaults faults;

    // Reads `text` over `base`: the fields it names replace base's. `file` names the source.
    static tl::expected<AdSettings, std::string> Parse(const std::string& text,
                                                       const std::string& file,
                                                       const AdSettings& base);
    // The shipped file, then the override (absent: the shipped values, silently).
    static AdSettings Load(const std::filesystem::path& shipped,
                           const std::filesystem::path& override);
};

}  // namespace ps
