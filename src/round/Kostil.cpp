/*
 * Walks the object's subtree with an explicit stack and passes the counted props to
 * HandPropsToFighters as raw pointers that are used within that call only.
 */
#include "round/Kostil.h"

#include "arena/Prop.h"
#include "contracts/IChaseTargets.h"
#include "round/Level.h"

namespace ps {

void Kostil::Reflect(TypeBuilder<Kostil>& t) {
    t.Operation("GetProps", &Kostil::GetProps);
}

std::vector<Prop*> Kostil::Gather() const {
    std::vector<Prop*> out;
    std::vector<SceneObject*> stack{&object()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (Prop* prop : o->GetComponents<Prop>())
            if (Level::IsCounted(prop)) out.push_back(prop);
        // Pushed last to first, so the first child is popped first.
        for (std::size_t i = o->children().size(); i-- > 0;) stack.push_back(o->children()[i]);
    }
    return out;
}

void Kostil::GetProps() {
    HandPropsToFighters(engine(), Gather());
}

}  // namespace ps
