/*
 * Queues pointer samples under a lock and, once per Input, delivers them in order on the calling
 * thread. A Down sample raycasts, picks a target per handler kind and records a press under the
 * pointer's id; later samples of that pointer go to the recorded targets, not to whatever lies
 * beneath them. Targets are held as Refs and looked up again at each send, so a freed object drops
 * out. A release erases the press before its handlers run.
 */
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
    // Each handler kind climbs separately, so one press can click a parent and drag a grandparent.
    // A null start gives null.
    for (; object; object = object->parent())
        if (HasHandler<Handler>(*object)) return object;
    return nullptr;
}

// Calls every active handler of one kind on the object. The active check is made at send time, so
// a target deactivated during a press gets no further events.
template <typename Handler, typename Call>
void Send(SceneObject* object, Call call) {
    if (!object || !object->activeInHierarchy()) return;
    // A snapshot (a handler may add or remove components), on the stack for the usual few.
    constexpr std::size_t kInline = 8;
    Handler* inlined[kInline];
    std::vector<Handler*> more;
    std::size_t count = 0;
    for (const auto& c : object->components())
        if (c->IsActiveAndEnabled())
            if (auto* h = dynamic_cast<Handler*>(c.get())) {
                if (count < kInline)
                    inlined[count] = h;
                else
                    more.push_back(h);
                ++count;
            }
    // With 10 handlers, the first 8 come from the array and the last two from more[0] and more[1].
    for (std::size_t i = 0; i < count; ++i) call(i < kInline ? *inlined[i] : *more[i - kInline]);
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {}

UiEventSystem::~UiEventSystem() = default;

void UiEventSystem::InjectPointer(const PointerEvent& event) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(event);
}

// The pointer returned holds only until presses_ next gains or loses an entry.
UiEventSystem::Press* UiEventSystem::FindPress(int pointerId) {
    for (auto& [id, press] : presses_)
        if (id == pointerId) return &press;
    return nullptr;
}

void UiEventSystem::ErasePress(int pointerId) {
    std::erase_if(presses_, [pointerId](const auto& entry) { return entry.first == pointerId; });
}

SceneObject* UiEventSystem::PressedBy(int pointerId) const {
    const Press* found = nullptr;
    for (const auto& [id, press] : presses_)
        if (id == pointerId) found = &press;
    if (!found) return nullptr;
    const Press& p = *found;
    // The first target still alive wins, in this order. The up target is not consulted, so a press
    // that found only an up handler reads as null.
    for (const Ref<SceneObject>* target : {&p.downTarget, &p.clickTarget, &p.dragTarget})
        if (SceneObject* object = target->get()) return object;
    return nullptr;
}

void UiEventSystem::Input(Engine& engine) {
    {
        // The lock covers just the swap, so a handler may call InjectPointer during delivery; that
        // sample waits for the next Input.
        std::lock_guard lock(queueMutex_);
        working_.swap(queue_);
    }
    // What the window queued (mouse and touch) joins what was injected directly.
    PointerEvents::DrainInto(working_);
    if (working_.empty()) return;
    // One rebuild serves the whole batch, and it must precede the raycasts in Deliver, which read
    // the applied rectangles.
    LayoutRebuilder::RebuildAll(engine);
    for (const PointerEvent& event : working_) Deliver(event);
    working_.clear();
}

const Camera* UiEventSystem::CameraOf(const PointerEvent& event) const {
    if (const Camera* camera = event.camera.get()) return camera;
    if (event.camera.slot() == RefSlot{}) return nullptr;  // made without a camera
    // Freed since the sample was made (a scene change in phase 1): the sample is raycast
    // against this frame's UI, so it goes out with this frame's camera.
    return Camera::Main(engine_);
}

void UiEventSystem::Deliver(const PointerEvent& event) {
    PointerEventData data;
    data.pointerId = event.pointerId;
    data.position = event.position;
    Press* found = FindPress(event.pointerId);

    if (event.phase == PointerEvent::Phase::Down) {
        if (found) {  // a lost release: end the old press without a click
            PointerEventData lost = data;
            lost.position = found->lastPosition;
            lost.pressPosition = found->pressPosition;
            lost.pressCamera = found->camera.get();
            lost.pressed = PressedBy(event.pointerId);
            // Copied because ErasePress destroys the entry; lost was filled beforehand for the
            // same reason.
            const Press old = *found;
            ErasePress(event.pointerId);
            Send<IPointerUpHandler>(old.upTarget.get(), [&](auto& h) { h.OnPointerUp(lost); });
        }
        SceneObject* hit = raycaster_.Raycast(event.position);
        Press press;
        press.downTarget = FindHandler<IPointerDownHandler>(hit);
        press.dragTarget = FindHandler<IDragHandler>(hit);
        press.upTarget = FindHandler<IPointerUpHandler>(hit);
        press.clickTarget = FindHandler<IPointerClickHandler>(hit);
        press.pressPosition = press.lastPosition = event.position;
        press.camera = CameraOf(event);
        // Recorded even when nothing was hit, with null targets. PressedBy below reads this entry,
        // so it has to be added first.
        presses_.emplace_back(event.pointerId, press);
        data.pressPosition = event.position;
        data.pressCamera = press.camera.get();
        data.hit = hit;
        data.pressed = PressedBy(event.pointerId);
        Send<IPointerDownHandler>(press.downTarget.get(), [&](auto& h) { h.OnPointerDown(data); });
        return;
    }
    if (!found) return;  // moves and releases of an unpressed pointer
    const Press press = *found;
    // Movement since the previous sample, not since the press: down at x 10, then moves to 14 and
    // 15, give 4 and 1.
    data.delta = event.position - press.lastPosition;
    data.pressPosition = press.pressPosition;
    data.pressCamera = press.camera.get();
    data.pressed = PressedBy(event.pointerId);
    found->lastPosition = event.position;

    if (event.phase == PointerEvent::Phase::Move) {
        Send<IDragHandler>(press.dragTarget.get(), [&](auto& h) { h.OnDrag(data); });
        return;
    }
    // Every phase but Down and Move ends here. Handlers that ask PressedBy for this pointer now
    // get null, while data.pressed keeps the object read earlier.
    ErasePress(event.pointerId);
    data.hit = raycaster_.Raycast(event.position);
    Send<IPointerUpHandler>(press.upTarget.get(), [&](auto& h) { h.OnPointerUp(data); });
    // Releasing over another child of the same click handler still clicks, however far the pointer
    // travelled in between.
    if (press.clickTarget && FindHandler<IPointerClickHandler>(data.hit) == press.clickTarget.get())
        Send<IPointerClickHandler>(press.clickTarget.get(),
                                   [&](auto& h) { h.OnPointerClick(data); });
}

}  // namespace ps
