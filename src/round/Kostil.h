// Kostil: hands the props below it to the computer fighters as soon as it is created: the Props
// of its object and every descendant, inactive ones included, in hierarchy order, barrels left
// out. A Level that starts later replaces that list with its own. No fields. Main thread only.
#pragma once

#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Prop;

class Kostil : public Component {
public:
    // Gathers the props and hands them to every active computer fighter (runs at onCreate).
    void GetProps();
    // The props below the object, inactive ones included, in hierarchy order, without barrels.
    std::vector<Prop*> Gather() const;

    void onCreate() override { GetProps(); }

    static void Reflect(TypeBuilder<Kostil>& t);
};

}  // namespace ps
