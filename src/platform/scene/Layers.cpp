/*
 * Keeps one table of 32 layer names and searches it both ways: by name with a linear scan, by
 * number with a range check. The table is built on first use and registered with StaticState,
 * whose callback puts the defaults back.
 */
#include "platform/scene/Layers.h"

#include <array>

#include "platform/core/StaticState.h"

namespace ps {

namespace {
std::array<std::string, 32> Defaults() {
    std::array<std::string, 32> names{};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    names[8] = "Player";
    names[9] = "Enemy";
    names[10] = "Prop";
    names[11] = "Weapon";
    names[12] = "Ground";
    names[13] = "Coin";
    return names;
}

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = Defaults();
    static const bool registered = StaticState::Register([] { names = Defaults(); });
    (void)registered;
    return names;
}
}  // namespace

std::optional<int> Layers::NameToLayer(std::string_view name) {
    const auto& names = Names();
    // Slots without a name, such as 3 by default, are skipped. If two layers share a name, the
    // lower number wins.
    for (int i = 0; i < 32; ++i)
        if (!names[i].empty() && names[i] == name) return i;
    return std::nullopt;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    // Out of range gives a reference to a static empty string, so the returned reference never
    // points at a temporary.
    return layer >= 0 && layer < 32 ? Names()[layer] : none;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

void Layers::ResetToDefaults() { Names() = Defaults(); }

}  // namespace ps
