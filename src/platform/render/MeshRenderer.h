// MeshRenderer: draws one procedural primitive at its object's world transform in a flat colour.
// The renderer reads every active, enabled MeshRenderer each frame from the engine's enabled list
// (platform/scene/EnabledLists.h) and draws those of one primitive together; nothing is drawn
// headless.
// Primitive sizes at scale 1 (see MeshBuilder.h): box 1 m cube, sphere 1 m across, cylinder and
// capsule 1 m across and 2 m tall, cone 1 m across and 1 m tall, plane 10 x 10 m facing +Y.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

enum class MeshKind : std::uint8_t { Box, Cylinder, Sphere, Capsule, Cone, Plane };

template <>
struct EnumNames<MeshKind> {
    static constexpr std::array<std::pair<MeshKind, const char*>, 6> values{{
        {MeshKind::Box, "Box"},
        {MeshKind::Cylinder, "Cylinder"},
        {MeshKind::Sphere, "Sphere"},
        {MeshKind::Capsule, "Capsule"},
        {MeshKind::Cone, "Cone"},
        {MeshKind::Plane, "Plane"},
    }};
};

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
    bool castShadows = true;

    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace ps
