// Rule: one row of the ad controller's rule table. It counts the occurrences of one game event
// and asks for an interstitial on occurrence skip + rate, skip + 2 * rate, ... (never when rate
// is 0 or less), `delay` real seconds after the decision. At most one rule per event.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/registry/DataLimits.h"
#include "platform/registry/TypeRegistry.h"

namespace ps {

enum class AdsEvent : std::int32_t { Continue = 0 };

template <>
struct EnumNames<AdsEvent> {
    static constexpr std::array<std::pair<AdsEvent, const char*>, 1> values{
        {{AdsEvent::Continue, "Continue"}}};
};

struct Rule {
    AdsEvent adsEvent = AdsEvent::Continue;
    std::int32_t skip = 0;  // first occurrences that never show an ad
    std::int32_t rate = 0;  // then every rate-th occurrence shows one; <= 0: never
    float delay = 0.0f;     // [s] real time between the decision and the interstitial [0, 3600]

    static void Reflect(FieldTable<Rule>& t) {
        t.Field("adsEvent", &Rule::adsEvent);
        t.Field("skip", &Rule::skip);
        t.Field("rate", &Rule::rate);
        t.Field("delay", &Rule::delay).AtLeast(0).AtMost(limits::kDuration);
    }
};

}  // namespace ps
