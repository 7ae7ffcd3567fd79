// Layer names (0-31), used by scene files and the physics collision matrix. Defaults are set at
// start-up; a settings asset may rename layers before scenes load. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ps {

class Layers {
public:
    static std::optional<int> NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    static void ResetToDefaults();
};

}  // namespace ps
