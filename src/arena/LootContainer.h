// LootContainer: the coins a prop drops when it breaks. Drop takes _amount copies of the coin
// template from the shared pool, one unit above the container, and starts each one's flight.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class DropableCoin;

class LootContainer : public Component {
public:
    // Data may ask for at most this many coins per drop.
    static constexpr std::int32_t kMaxAmount = 100;

    Ref<DropableCoin> _coinPrefab;  // the coin template (a prefab)
    std::int32_t _amount = 0;       // coins per drop; 0 or less drops nothing [Limit: <= 100]

    void Drop();

    static void Reflect(TypeBuilder<LootContainer>& t);
};

}  // namespace ps
