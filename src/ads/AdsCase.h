// AdsCase: the offers a feature can make with a rewarded video, and the per-case setting of the
// rewarded-ads component (scene data; it carries the case only).
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/registry/TypeRegistry.h"

namespace ps {

enum class AdsCase : std::int32_t {
    MoreCoins = 0,
    DoubleCoins = 1,
    ExtraLife = 2,
    NotEnoughCoins = 3,
    ShopUnlock = 4,
    UpdateDailyQuest = 5,
    DoubleRewardDailyQuest = 6,
};

template <>
struct EnumNames<AdsCase> {
    static constexpr std::array<std::pair<AdsCase, const char*>, 7> values{
        {{AdsCase::MoreCoins, "MoreCoins"},
         {AdsCase::DoubleCoins, "DoubleCoins"},
         {AdsCase::ExtraLife, "ExtraLife"},
         {AdsCase::NotEnoughCoins, "NotEnoughCoins"},
         {AdsCase::ShopUnlock, "ShopUnlock"},
         {AdsCase::UpdateDailyQuest, "UpdateDailyQuest"},
         {AdsCase::DoubleRewardDailyQuest, "DoubleRewardDailyQuest"}}};
};

struct AdsCaseSetup {
    AdsCase id = AdsCase::MoreCoins;

    static void Reflect(FieldTable<AdsCaseSetup>& t) { t.Field("id", &AdsCaseSetup::id); }
};

}  // namespace ps
