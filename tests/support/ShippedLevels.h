// The level prefabs the game ships (assets/prefabs/levels), by name, sorted: for tests and
// benchmarks that go through every level.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ps::test {

inline std::vector<std::string> ShippedLevels() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(PROPSTORM_ASSET_DIR) / "prefabs/levels"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ps::test
