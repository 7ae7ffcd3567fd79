/*
 * Gives each ad format a fixed lower-case name, and "?" for a value outside the enum.
 */
#include "platform/ads/AdService.h"

namespace ps {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::RewardedVideo:
            return "rewarded video";
    }
    return "?";
}

}  // namespace ps
