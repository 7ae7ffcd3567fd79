// ShowResult: how a rewarded video ended for the player who asked for it.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/registry/FieldCodecs.h"

namespace ps {

enum class ShowResult : std::int32_t { Failed = 0, Skipped = 1, Finished = 2 };

template <>
struct EnumNames<ShowResult> {
    static constexpr std::array<std::pair<ShowResult, const char*>, 3> values{
        {{ShowResult::Failed, "Failed"},
         {ShowResult::Skipped, "Skipped"},
         {ShowResult::Finished, "Finished"}}};
};

}  // namespace ps
