// SimpleJoystick: the on-screen touch stick. A press (with SnapsToFinger) puts base and knob
// under the finger; a drag moves the knob within MovementRange of its rest point (dragging the
// base along with MoveBase) and, once the knob has left the dead zone around its anchor,
// publishes its offset / MovementRange as the virtual axes "Horizontal" and "Vertical" (-1..1),
// read by the player through Input::GetAxis. A release runs OnPointerUpAction when
// _catchPointerUp is set, then puts everything back.
// Life cycle: rectangles and rest positions captured at onCreate; the axes exist from the first
// onEnabled and are registered while enabled. Threading: main thread only; pointer events come
// from the UI event system in the Input phase.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fighters/ControlMovementDirection.h"
#include "platform/input/VirtualAxis.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandlers.h"

namespace ps {

class Camera;
class Image;
class RectTransform;

class SimpleJoystick : public Component,
                       public IPointerDownHandler,
                       public IDragHandler,
                       public IPointerUpHandler {
public:
    // Camera for turning pointer positions into UI-plane points; taken from each event that has
    // one.
    const Camera* CurrentEventCamera() const { return currentEventCamera_.get(); }
    void SetCurrentEventCamera(const Camera* camera);

    float MovementRange = 50.0f;  // [UI units] > 0, how far the knob may go from its rest point
    std::string HorizontalAxisName = "Horizontal";
    std::string VerticalAxisName = "Vertical";
    bool ResetOnRelease = false;  // a release also moves the joystick back to its start position
    bool MoveBase = true;         // with SnapsToFinger: the base follows a finger beyond the range
    bool SnapsToFinger = true;    // a press moves base and knob under the finger
    ControlMovementDirection JoystickMoveAxis = ControlMovementDirection::Both;
    Ref<Image> JoystickBase;
    Ref<Image> Stick;
    Ref<RectTransform> TouchZone;  // layout only

    // The published axes; created at the first onEnabled.
    std::unique_ptr<VirtualAxis> HorizintalAxis;
    std::unique_ptr<VirtualAxis> VerticalAxis;
    // Run on release when _catchPointerUp is set; assigned (not added to) by the player's input.
    std::function<void()> OnPointerUpAction;

    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;

    // Places the knob at v * MovementRange (kept within the range of the rest point); the axes
    // are left alone.
    void SetStickPosition(Vec2 v);
    // Base and knob back to their initial positions, both axes 0.
    void StickReset();
    // Deactivates (or activates) the base image's object.
    void Hide(bool isHidden);
    // True when `point` is at most _deadZone from the origin.
    bool CheckDeadZone(Vec2 point) const;

    // _catchPointerUp is scene configuration ("_catchPointerUp"); code may set it too.
    bool catchPointerUp() const { return _catchPointerUp; }
    void SetCatchPointerUp(bool on) { _catchPointerUp = on; }
    bool wasDrag() const { return _wasDrag; }
    Vec2 intermediateStickPosition() const { return _intermediateStickPosition; }

    void onCreate() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<SimpleJoystick>& t);

private:
    void TakeCamera(const PointerEventData& event);
    void Unregister();

    Ref<const Camera> currentEventCamera_;
    Vec2 _initialStickPosition{0.0f};
    Vec2 _intermediateStickPosition{0.0f};
    Vec2 _initialBasePosition{0.0f};
    Ref<RectTransform> _baseTransform;
    Ref<RectTransform> _stickTransform;
    Ref<RectTransform> _rectTransform;
    float _oneOverMovementRange = 1.0f / 50.0f;
    Vec3 _startPosition{0.0f};
    bool _catchPointerUp = false;
    float _deadZone = 10.0f;  // [UI units]
    bool _wasDrag = false;
    // The pointer that pressed the stick and steers it until it is lifted. A second finger on
    // the touch zone meanwhile changes nothing, so a thumb can keep steering while another
    // finger taps a button.
    std::optional<int> heldBy_;
    bool HeldByAnother(int pointerId) const;
    bool registered_ = false;
};

}  // namespace ps
