/*
 * Reads the ad settings from JSON in two layers. AdSettings::Load starts from the built-in
 * defaults and passes each file's text through Parse, whose base is the result of the layer
 * before. ParseRoot edits a copy of that base, so fields the file leaves out keep their value. To
 * the Read helpers an absent key is no error, while a wrong value returns a message that begins
 * with the file and the field. The first error ends the parse and discards the copy.
 */
#include "platform/ads/AdSettings.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/registry/DataLimits.h"
#include "platform/registry/JsonInput.h"

namespace ps {

namespace {

// Indexed by AdEventKind's value, so the order must follow the enum: "rewarded" is entry 6. A new
// kind needs its name here too, since a missing one leaves a null pointer in the array.
constexpr std::array<const char*, kAdEventKinds> kKindNames = {
    "initialized", "loaded",       "failedToLoad", "opening",
    "started",     "failedToShow", "rewarded",     "closed"};
constexpr std::size_t kMaxRewardType = 64;
constexpr double kMaxBannerDp = 1000.0;

using Error = tl::unexpected<std::string>;

// Every key of `obj` must be one of `known`.
tl::expected<void, std::string> OnlyKnown(const Json& obj, const std::string& where,
                                          std::initializer_list<std::string_view> known) {
    // Keys are compared exactly, so a misspelt field such as fillrate is reported instead of being
    // silently ignored.
    for (const auto& [key, value] : obj.items()) {
        bool found = false;
        for (std::string_view k : known) found = found || key == k;
        if (!found) return Error(where + CutInput(key) + ": unknown field");
    }
    return {};
}

// Writes `out` only after the number passed the range check, both ends included; on an error or an
// absent key `out` keeps the value the base gave it.
tl::expected<void, std::string> ReadNumber(const Json& obj, const char* key,
                                           const std::string& where, double min, double max,
                                           double& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return {};
    // is_number excludes booleans; the comparison refuses NaN and infinities.
    if (!it->is_number() || !(it->get<double>() >= min && it->get<double>() <= max))
        return Error(fmt::format("{}{}: expected a number from {} to {}, found {}", where, key, min,
                                 max, DescribeJson(*it)));
    out = it->get<double>();
    return {};
}

tl::expected<void, std::string> ReadBool(const Json& obj, const char* key, const std::string& where,
                                         bool& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return {};
    if (!it->is_boolean())
        return Error(where + key + ": expected true or false, found " + DescribeJson(*it));
    out = it->get<bool>();
    return {};
}

// Builds the set aside and assigns it at the end, so a bad name leaves `out` untouched. A list
// that is present replaces the whole base set rather than adding to it, and an empty list clears
// it.
tl::expected<void, std::string> ReadKinds(const Json& obj, const char* key,
                                          const std::string& where, AdEventSet& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return {};
    const std::string field = where + key;
    if (!it->is_array()) return Error(field + ": expected a list of event names");
    // Repeated names are harmless, as each only sets its bit again; the bound of 16 just keeps the
    // list short.
    if (it->size() > 2 * kAdEventKinds)
        return Error(
            fmt::format("{}: at most {} names, found {}", field, 2 * kAdEventKinds, it->size()));
    AdEventSet set;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& v = (*it)[i];
        const auto kind = v.is_string() ? AdEventKindFromName(v.get<std::string>()) : std::nullopt;
        if (!kind)
            return Error(fmt::format("{}[{}]: expected one of {}, found {}", field, i,
                                     fmt::join(kKindNames, ", "), DescribeJson(v)));
        set.Add(*kind);
    }
    out = set;
    return {};
}

// Points `out` into `root`, so the pointer holds only while `root` lives. Null with success means
// the key is absent, which callers must tell from an error.
tl::expected<void, std::string> ReadObject(const Json& root, const char* key,
                                           const std::string& where, const Json*& out) {
    out = nullptr;
    const auto it = root.find(key);
    if (it == root.end()) return {};
    if (!it->is_object())
        return Error(where + key + ": expected an object, found " + DescribeJson(*it));
    out = &*it;
    return {};
}

// Writes straight into `faults` as it goes; a partial result does no harm, because ParseRoot drops
// its whole copy after an error.
tl::expected<void, std::string> ReadFaults(const Json& f, const std::string& where,
                                           AdFaults& faults) {
    if (auto ok = OnlyKnown(f, where,
                            {"noFill", "failFirstLoad", "neverDeliver", "deliverTwice",
                             "rewardedOrder", "afterDestroy"});
        !ok)
        return ok;
    if (auto ok = ReadBool(f, "noFill", where, faults.noFill); !ok) return ok;
    if (auto ok = ReadBool(f, "failFirstLoad", where, faults.failFirstLoad); !ok) return ok;
    if (auto ok = ReadKinds(f, "neverDeliver", where, faults.neverDeliver); !ok) return ok;
    if (auto ok = ReadKinds(f, "deliverTwice", where, faults.deliverTwice); !ok) return ok;
    if (auto ok = ReadBool(f, "afterDestroy", where, faults.afterDestroy); !ok) return ok;
    // An absent key keeps the base's order; anything but the three exact names is an error.
    if (const auto it = f.find("rewardedOrder"); it != f.end()) {
        const std::string name = it->is_string() ? it->get<std::string>() : "";
        if (name == "rewardThenClose")
            faults.rewardedOrder = RewardedOrder::RewardThenClose;
        else if (name == "together")
            faults.rewardedOrder = RewardedOrder::Together;
        else if (name == "closeThenReward")
            faults.rewardedOrder = RewardedOrder::CloseThenReward;
        else
            return Error(where +
                         "rewardedOrder: expected rewardThenClose, together or "
                         "closeThenReward, found " +
                         DescribeJson(*it));
    }
    return {};
}

// Takes `s` by value as the working copy: the readers write into it, and it reaches the caller
// only if the last check passes.
tl::expected<AdSettings, std::string> ParseRoot(const Json& root, const std::string& file,
                                                AdSettings s) {
    const std::string where = file + ": ";
    if (!root.is_object()) return Error(where + "expected an object at the top");
    if (auto ok = OnlyKnown(root, where,
                            {"fillRate", "initLatency", "loadLatency", "showLength", "closeDelay",
                             "reward", "banner", "faults"});
        !ok)
        return Error(ok.error());
    for (auto [key, out] :
         {std::pair{"initLatency", &s.initLatency}, std::pair{"loadLatency", &s.loadLatency},
          std::pair{"showLength", &s.showLength}, std::pair{"closeDelay", &s.closeDelay}})
        if (auto ok = ReadNumber(root, key, where, 0.0, limits::kDuration, *out); !ok)
            return Error(ok.error());
    if (auto ok = ReadNumber(root, "fillRate", where, 0.0, 1.0, s.fillRate); !ok)
        return Error(ok.error());

    const Json* reward = nullptr;
    if (auto ok = ReadObject(root, "reward", where, reward); !ok) return Error(ok.error());
    if (reward) {
        const std::string at = where + "reward.";
        if (auto ok = OnlyKnown(*reward, at, {"type", "amount"}); !ok) return Error(ok.error());
        if (auto ok = ReadNumber(*reward, "amount", at, 0.0, limits::kAmount, s.rewardAmount); !ok)
            return Error(ok.error());
        if (const auto it = reward->find("type"); it != reward->end()) {
            // The string test must come first, since get_ref throws on a value of another type.
            // The length counts bytes, not characters.
            if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
                it->get_ref<const std::string&>().size() > kMaxRewardType)
                return Error(fmt::format("{}type: expected a name of 1 to {} bytes, found {}", at,
                                         kMaxRewardType, DescribeJson(*it)));
            s.rewardType = it->get<std::string>();
        }
    }

    const Json* banner = nullptr;
    if (auto ok = ReadObject(root, "banner", where, banner); !ok) return Error(ok.error());
    if (banner) {
        const std::string at = where + "banner.";
        if (auto ok = OnlyKnown(*banner, at, {"widthRatio", "minHeight", "maxHeight"}); !ok)
            return Error(ok.error());
        if (auto ok = ReadNumber(*banner, "widthRatio", at, 0.0, 1.0, s.bannerWidthRatio); !ok)
            return Error(ok.error());
        if (auto ok = ReadNumber(*banner, "minHeight", at, 0.0, kMaxBannerDp, s.bannerMinHeight);
            !ok)
            return Error(ok.error());
        if (auto ok = ReadNumber(*banner, "maxHeight", at, 0.0, kMaxBannerDp, s.bannerMaxHeight);
            !ok)
            return Error(ok.error());
    }
    // Checked after merging and even without a banner object, because the two limits may come from
    // different layers: an override of maxHeight 40 alone fails against a base minHeight of 50.
    // The std::clamp in AdaptiveBannerHeight relies on this order.
    if (s.bannerMaxHeight < s.bannerMinHeight)
        return Error(fmt::format("{}banner.maxHeight: {} is below minHeight {}", where,
                                 s.bannerMaxHeight, s.bannerMinHeight));

    const Json* faults = nullptr;
    if (auto ok = ReadObject(root, "faults", where, faults); !ok) return Error(ok.error());
    if (faults)
        if (auto ok = ReadFaults(*faults, where + "faults.", s.faults); !ok)
            return Error(ok.error());
    return s;
}

// Nothing means the file could not be opened; an empty file gives an empty text, which is left to
// the parser.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

const char* AdEventKindName(AdEventKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

// The inverse of AdEventKindName: an exact, case-sensitive match whose index is the enum value.
std::optional<AdEventKind> AdEventKindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (name == kKindNames[i]) return static_cast<AdEventKind>(i);
    return std::nullopt;
}

tl::expected<AdSettings, std::string> AdSettings::Parse(const std::string& text,
                                                        const std::string& file,
                                                        const AdSettings& base) {
    // Exceptions from the JSON library, such as a type mismatch in an accessor, become the same
    // kind of error result as the checks' own.
    try {
        const auto parsed = ParseJson(text, file);
        if (!parsed) return Error(parsed.error());
        return ParseRoot(*parsed, file, base);
    } catch (const nlohmann::json::exception& e) {
        return Error(file + ": " + e.what());
    }
}

// Reports no failure to the caller: a layer that cannot be read or parsed is logged and skipped
// whole, so a half-read file is not mixed in.
AdSettings AdSettings::Load(const std::filesystem::path& shipped,
                            const std::filesystem::path& override) {
    AdSettings settings;
    if (const auto text = ReadFile(shipped)) {
        if (auto parsed = Parse(*text, shipped.string(), AdSettings{}))
            settings = *parsed;
        else
            log::Error("ad settings: {} (built-in defaults used)", parsed.error());
    } else {
        log::Error("ad settings: {}: cannot read the file (built-in defaults used)",
                   shipped.string());
    }
    if (override.empty()) return settings;
    // With an error code, exists reports a failed lookup as false instead of throwing, so it
    // counts as no override.
    std::error_code ec;
    if (!std::filesystem::exists(override, ec)) return settings;
    const auto text = ReadFile(override);
    if (!text) {
        log::Error("ad settings: {}: cannot read the file (shipped values kept)",
                   override.string());
        return settings;
    }
    // The base is the shipped result, so an override that holds only showLength changes that one
    // field.
    auto parsed = Parse(*text, override.string(), settings);
    if (parsed) return *parsed;
    log::Error("ad settings: {} (shipped values kept)", parsed.error());
    return settings;
}

}  // namespace ps
