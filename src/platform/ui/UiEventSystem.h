// UiEventSystem: turns queued pointer samples into UI events. The front end calls InjectPointer
// at any time (from any thread); in the Input phase of the next frame the system applies the
// layouts, then delivers the queued samples in order: Down raycasts and sends OnPointerDown,
// Move sends OnDrag to the pressed object, Up sends OnPointerUp to the pressed object and, when
// the release is over the same click handler, OnPointerClick (see PointerHandlers.h). A pressed
// object that is freed reads as none (the press holds Refs), and so does a press camera; a sample
// whose camera was freed before delivery goes out with the current main camera. Added to the
// engine by Ui::Install.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/FrameSystem.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiRaycaster.h"

namespace ps {

class Engine;
class SceneObject;

class UiEventSystem : public FrameSystem {
public:
    explicit UiEventSystem(Engine& engine);
    ~UiEventSystem() override;

    // Thread-safe; delivered in the next Input phase.
    void InjectPointer(const PointerEvent& event);
    void Input(Engine& engine) override;

    // Topmost raycast target at a window point (layouts as last applied).
    SceneObject* Raycast(Vec2 window) { return raycaster_.Raycast(window); }
    // The object a pointer pressed, or null.
    SceneObject* PressedBy(int pointerId) const;

private:
    struct Press {
        Ref<SceneObject> downTarget;
        Ref<SceneObject> dragTarget;
        Ref<SceneObject> upTarget;
        Ref<SceneObject> clickTarget;
        Vec2 pressPosition{0.0f};
        Vec2 lastPosition{0.0f};
        Ref<const Camera> camera;
    };

    // The camera a sample is delivered with; never one that has been freed.
    const Camera* CameraOf(const PointerEvent& event) const;
    void Deliver(const PointerEvent& event);
    Press* FindPress(int pointerId);
    void ErasePress(int pointerId);

    Engine& engine_;
    std::mutex queueMutex_;
    std::vector<PointerEvent> queue_;
    std::vector<PointerEvent> working_;
    // Pointers held down, by id (a few at most; a list keeps its storage across presses).
    std::vector<std::pair<int, Press>> presses_;
    UiRaycaster raycaster_;
};

}  // namespace ps
