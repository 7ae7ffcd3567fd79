// PhysicsSettings: gravity and the 32x32 layer collision matrix, read from
// assets/settings/physics.json when the physics world starts. A malformed file is reported with
// its name and the offending field, and the defaults (every layer collides with every layer,
// gravity (0, -9.81, 0)) are used instead. Plain value type; main thread only.
//
// File format (every field optional):
//   { "gravity": [0, -9.81, 0],                                  // m/s^2, each axis within 10000
//     "ignore":  [["Player", "Coin"], ["Weapon", "Weapon"]] }   // layer names or numbers 0-31,
//                                                               // at most 1024 pairs
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <tl/expected.hpp>

#include "platform/core/Math.h"

namespace ps {

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    // Row n: the layers that layer n collides with (bit m for layer m). Always symmetric.
    std::array<std::uint32_t, 32> collides = AllCollide();

    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);

    static std::array<std::uint32_t, 32> AllCollide();
    // Parses the JSON text; `file` names the source in error messages.
    static tl::expected<PhysicsSettings, std::string> Parse(const std::string& text,
                                                            const std::string& file);
    // Reads the file; a missing file gives the defaults silently, a bad one logs and gives them.
    static PhysicsSettings Load(const std::filesystem::path& path);
};

}  // namespace ps
