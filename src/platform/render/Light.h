// Light: the scene's directional light, shining along its object's forward (+Z), with the
// ambient colour that lights what the sun does not reach. The renderer uses the first active,
// enabled Light; with none it lights from above with a neutral ambient. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Engine;

enum class LightType : std::uint8_t { Directional };

template <>
struct EnumNames<LightType> {
    static constexpr std::array<std::pair<LightType, const char*>, 1> values{{
        {LightType::Directional, "Directional"},
    }};
};

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;                      // [Limit: >= 0]
    Color ambientColor{0.35f, 0.38f, 0.45f, 1.0f};
    bool shadows = true;

    Vec3 direction() const;  // unit vector the light travels along (world)

    // The first active, enabled light of the loaded scenes, or null.
    static Light* Main(Engine& engine);

    static void Reflect(TypeBuilder<Light>& t);
};

}  // namespace ps
