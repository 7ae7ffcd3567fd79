#include "round/Level.h"

#include "arena/Barrel.h"
#include "arena/Prop.h"
#include "platform/scene/Engine.h"
#include "round/IChaseTargets.h"

namespace ps {

void Level::Reflect(TypeBuilder<Level>& t) {
    t.Field("_props", &Level::_props);
    t.Operation("GetProps", &Level::GetProps);
}

bool Level::IsCounted(const Prop* prop) {
    return prop && !prop->object().GetComponent<Barrel>();
}

void Level::GetProps() {
    _props.clear();
    std::vector<SceneObject*> stack{&object()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o != &object() && !o->activeSelf()) continue;
        for (Prop* prop : o->GetComponents<Prop>())
            if (IsCounted(prop)) _props.emplace_back(prop);
        for (std::size_t i = o->children().size(); i-- > 0;) stack.push_back(o->children()[i]);
    }
}

void Level::onBegin() {
    std::vector<Prop*> targets;
    for (const Ref<Prop>& ref : _props) {
        Prop* prop = ref.get();
        if (!IsCounted(prop)) continue;
        targets.push_back(prop);
        Ref<Level> self(this);
        const EventToken token = prop->OnDestroy.Subscribe([self] {
            if (Level* level = self.get()) level->OnPropDestroyed();
        });
        _subscriptions.emplace_back(prop, token);
    }
    _propsAmount = static_cast<std::int32_t>(targets.size());
    HandPropsToFighters(engine(), targets);
}

void Level::OnPropDestroyed() {
    --_propsAmount;
    if (_propsAmount == 0 && OnPropsDestroy.HasSubscribers()) OnPropsDestroy.Raise();
}

void Level::onDestroyed() {
    for (auto& [prop, token] : _subscriptions)
        if (Prop* p = prop.get()) p->OnDestroy.Unsubscribe(token);
    _subscriptions.clear();
}

void HandPropsToFighters(Engine& engine, const std::vector<Prop*>& props) {
    for (IChaseTargets* fighter : engine.FindAll<IChaseTargets>()) fighter->SetProps(props);
}

}  // namespace ps
