#include "platform/ui/UiEventSystem.h"

#include "platform/input/PointerEvent.h"
#include "platform/render/Camera.h"

#include "platform/scene/Engine.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/PointerHandlers.h"

namespace ps {

namespace {

template <typename Handler>
bool HasHandler(const SceneObject& object) {
    for (const auto& c : object.components())
        if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    return false;
}

// The hit object or its nearest ancestor with an active handler of the kind.
template <typename Handler>
SceneObject* FindHandler(SceneObject* object) {
    for (; object; object = object->parent())
        if (HasHandler<Handler>(*object)) return object;
    return nullptr;
}

template <typename Handler, typename Call>
void Send(SceneObject* object, Call call) {
    if (!object || !object->activeInHierarchy()) return;
    std::vector<Handler*> handlers;  // snapshot: a handler may add or remove components
    for (const auto& c : object->components())
        if (c->IsActiveAndEnabled())
            if (auto* h = dynamic_cast<Handler*>(c.get())) handlers.push_back(h);
    for (Handler* h : handlers) call(*h);
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {}

UiEventSystem::~UiEventSystem() = default;

void UiEventSystem::InjectPointer(const PointerEvent& event) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(event);
}

SceneObject* UiEventSystem::PressedBy(int pointerId) const {
    const auto it = presses_.find(pointerId);
    if (it == presses_.end()) return nullptr;
    const Press& p = it->second;
    for (const Ref<SceneObject>* target : {&p.downTarget, &p.clickTarget, &p.dragTarget})
        if (SceneObject* object = target->get()) return object;
    return nullptr;
}

void UiEventSystem::Input(Engine& engine) {
    {
        std::lock_guard lock(queueMutex_);
        working_.swap(queue_);
    }
    // What the window queued (mouse and touch) joins what was injected directly.
    for (const PointerEvent& event : PointerEvents::Drain()) working_.push_back(event);
    if (working_.empty()) return;
    LayoutRebuilder::RebuildAll(engine);
    for (const PointerEvent& event : working_) Deliver(event);
    working_.clear();
}

void UiEventSystem::Deliver(const PointerEvent& event) {
    PointerEventData data;
    data.pointerId = event.pointerId;
    data.position = event.position;
    auto it = presses_.find(event.pointerId);

    if (event.phase == PointerEvent::Phase::Down) {
        if (it != presses_.end()) {  // a lost release: end the old press without a click
            PointerEventData lost = data;
            lost.position = it->second.lastPosition;
            lost.pressPosition = it->second.pressPosition;
            lost.pressCamera = it->second.camera.get();
            lost.pressed = PressedBy(event.pointerId);
            const Press old = it->second;
            presses_.erase(it);
            Send<IPointerUpHandler>(old.upTarget.get(), [&](auto& h) { h.OnPointerUp(lost); });
        }
        SceneObject* hit = raycaster_.Raycast(event.position);
        Press press;
        press.downTarget = FindHandler<IPointerDownHandler>(hit);
        press.dragTarget = FindHandler<IDragHandler>(hit);
        press.upTarget = FindHandler<IPointerUpHandler>(hit);
        press.clickTarget = FindHandler<IPointerClickHandler>(hit);
        press.pressPosition = press.lastPosition = event.position;
        press.camera = event.camera;
        presses_[event.pointerId] = press;
        data.pressPosition = event.position;
        data.pressCamera = event.camera;
        data.hit = hit;
        data.pressed = PressedBy(event.pointerId);
        Send<IPointerDownHandler>(press.downTarget.get(), [&](auto& h) { h.OnPointerDown(data); });
        return;
    }
    if (it == presses_.end()) return;  // moves and releases of an unpressed pointer
    Press press = it->second;
    data.delta = event.position - press.lastPosition;
    data.pressPosition = press.pressPosition;
    data.pressCamera = press.camera.get();
    data.pressed = PressedBy(event.pointerId);
    it->second.lastPosition = event.position;

    if (event.phase == PointerEvent::Phase::Move) {
        Send<IDragHandler>(press.dragTarget.get(), [&](auto& h) { h.OnDrag(data); });
        return;
    }
    presses_.erase(it);
    data.hit = raycaster_.Raycast(event.position);
    Send<IPointerUpHandler>(press.upTarget.get(), [&](auto& h) { h.OnPointerUp(data); });
    if (press.clickTarget && FindHandler<IPointerClickHandler>(data.hit) == press.clickTarget.get())
        Send<IPointerClickHandler>(press.clickTarget.get(), [&](auto& h) { h.OnPointerClick(data); });
}

}  // namespace ps
