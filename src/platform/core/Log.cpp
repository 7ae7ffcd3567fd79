/*
 * Passes a level name to spdlog; an unknown name means off.
 */
#include "platform/core/Log.h"

namespace ps::log {

void SetLevel(const std::string& level) { spdlog::set_level(spdlog::level::from_str(level)); }

}  // namespace ps::log
