/*
 * Lists the settings for scene data and checks them before a build. Reflect() sets lower limits on
 * the scalar numbers only, while Validate() tests both ends of each range, the extents and the
 * partition, and returns the first error as text.
 */
#include "platform/navigation/NavMeshSettings.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/registry/TypeRegistry.h"

namespace ps {

namespace {

// An empty string means the value is fine. Both limits are inclusive, and NaN or infinity is
// reported like any other value out of range.
std::string OutOfRange(const char* field, float value, float lo, float hi) {
    if (std::isfinite(value) && value >= lo && value <= hi) return {};
    return fmt::format("{} must be between {} and {}, found {}", field, lo, hi, value);
}

}  // namespace

// Lower limits are checked as the data is read; Validate() checks the rest at build time.
void NavMeshSettings::Reflect(FieldTable<NavMeshSettings>& t) {
    t.Field("agentRadius", &NavMeshSettings::agentRadius).AtLeast(0.05);
    t.Field("agentHeight", &NavMeshSettings::agentHeight).AtLeast(0.1);
    t.Field("maxClimb", &NavMeshSettings::maxClimb).AtLeast(0.0);
    t.Field("maxSlope", &NavMeshSettings::maxSlope).AtLeast(0.0);
    t.Field("cellSize", &NavMeshSettings::cellSize).AtLeast(0.02);
    t.Field("cellHeight", &NavMeshSettings::cellHeight).AtLeast(0.01);
    t.Field("tileSize", &NavMeshSettings::tileSize).AtLeast(16);
    t.Field("partition", &NavMeshSettings::partition);
    // The two extents carry no lower limit here, so a zero extent is first caught by Validate().
    t.Field("placementExtents", &NavMeshSettings::placementExtents);
    t.Field("destinationExtents", &NavMeshSettings::destinationExtents);
}

std::string NavMeshSettings::Validate() const {
    // The order decides which error is returned. maxClimb is limited by agentHeight: with a height
    // of 1.8, a climb of 2 is refused. A non-finite height makes that limit 0, but its own error
    // stands earlier in the array and is the one returned.
    const std::string errors[] = {
        OutOfRange("agentRadius", agentRadius, 0.05, 5.0),
        OutOfRange("agentHeight", agentHeight, 0.1, 20.0),
        OutOfRange("maxClimb", maxClimb, 0.0f, std::isfinite(agentHeight) ? agentHeight : 0.0f),
        OutOfRange("maxSlope", maxSlope, 0.0, 85.0),
        OutOfRange("cellSize", cellSize, 0.02, 2.0),
        OutOfRange("cellHeight", cellHeight, 0.01, 2.0),
        OutOfRange("tileSize", static_cast<float>(tileSize), 16, 1024),
        OutOfRange("placementExtents.x", placementExtents.x, 0.01, 100.0),
        OutOfRange("placementExtents.y", placementExtents.y, 0.01, 100.0),
        OutOfRange("placementExtents.z", placementExtents.z, 0.01, 100.0),
        OutOfRange("destinationExtents.x", destinationExtents.x, 0.01, 100.0),
        OutOfRange("destinationExtents.y", destinationExtents.y, 0.01, 100.0),
        OutOfRange("destinationExtents.z", destinationExtents.z, 0.01, 100.0),
    };
    for (const std::string& e : errors)
        if (!e.empty()) return e;
    // A cast can put any integer in the enum. The bounds 0 and 2 match the first and last
    // enumerators, so adding one means raising the upper bound here.
    if (static_cast<int>(partition) < 0 || static_cast<int>(partition) > 2)
        return fmt::format("partition must be Watershed, Monotone or Layers, found {}",
                           static_cast<int>(partition));
    return {};
}

}  // namespace ps
